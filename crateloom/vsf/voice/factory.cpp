/*
 * Chooses a voice class for a document and builds the voice. Registrations fill an ordered
 * registry; CreateVoice makes a first pass over the stream to learn the type and editable flag,
 * finds the first matching entry, rewinds, and lets the new voice load the same stream. A
 * universal voice takes the same registry lookup but is filled with default blocks instead of a
 * document.
 */
#include "crateloom/vsf/voice/factory.h"

#include <map>

namespace VSF {
namespace {

// One registry entry: the type name and editable rule a document must meet, and the function that
// makes the voice.
struct VOICE_CLASS {
    std::string uvfTypeName;
    FACTORY::EDITABLE editable;
    FACTORY::MAKE_VOICE make;
};

// By dispatch order.
std::multimap<VOICE_CLASS_ORDER, VOICE_CLASS>& ClassRegistry()
{
    // A function-local static is built on first use, so registrations that run during static
    // initialisation of other translation units find it ready whatever their order.
    static std::multimap<VOICE_CLASS_ORDER, VOICE_CLASS> registry;
    return registry;
}

bool EditableMatches(FACTORY::EDITABLE rule, bool editable)
{
    switch (rule) {
    case FACTORY::EDITABLE::ANY:
        return true;
    case FACTORY::EDITABLE::ON:
        return editable;
    case FACTORY::EDITABLE::ANY_VALUE_BUT_ON:
        return !editable;
    }
    // Reached only by a value outside the enumeration, which matches nothing.
    return false;
}

const FACTORY::MAKE_VOICE* FindClass(const std::string& uvfTypeName, bool editable)
{
    for (const auto& [order, voiceClass] : ClassRegistry()) {
        if (voiceClass.uvfTypeName == uvfTypeName && EditableMatches(voiceClass.editable, editable)) {
            // The address stays valid after return, because inserting into a multimap does not
            // move its existing entries.
            return &voiceClass.make;
        }
    }
    return nullptr;
}

struct COMMON_TYPE {
    bool rootFound = false;
    std::string uvfTypeName;
    bool editable = false;
};

// The first pass: the root, then the first "voiceCommon" below it, at any depth.
COMMON_TYPE ReadCommonType(std::istream& stream, IOSTREAM_FACTORY& factory)
{
    COMMON_TYPE found;
    XML_STREAM_READER* reader = factory.CreateXMLStreamReader(stream);
    if (reader == nullptr) {
        return found;
    }
    // Returns the reader to the factory on every way out, including an exception from a read. It
    // is set up after the null check, so it never releases a null reader.
    struct RELEASE {
        IOSTREAM_FACTORY& factory;
        XML_STREAM_READER* reader;
        ~RELEASE() { factory.DestroyXMLStreamReader(reader); }
    } release{factory, reader};

    // The current position is tested before advancing, so a reader that already stands on the root
    // does not step past it.
    while (true) {
        if (reader->AtEnd()) {
            return found;
        }
        if (reader->IsStartElement() && reader->Name() == "voiceData") {
            break;
        }
        reader->ReadNextStartElement();
    }
    found.rootFound = true;
    while (!reader->AtEnd() && reader->Name() != "voiceCommon") {
        reader->ReadNextStartElement();
    }
    // At the end of the document there is no element to query, so the type and flag keep their
    // defaults while rootFound stays true.
    if (!reader->AtEnd()) {
        found.uvfTypeName = reader->AttributeValue("xsi:type");
        found.editable = reader->AttributeValue("editable") == "ON";
    }
    return found;
}

} // namespace

void FACTORY::RegisterVoiceClass(VOICE_CLASS_ORDER order, const std::string& uvfTypeName, EDITABLE editable,
                                 MAKE_VOICE make)
{
    // Adds without replacing: entries with the same order are kept in the order they were
    // registered, and the earlier one is tried first.
    ClassRegistry().emplace(order, VOICE_CLASS{uvfTypeName, editable, std::move(make)});
}

std::unique_ptr<VSF_VOICE> FACTORY::CreateVoice(std::istream& stream, IOSTREAM_FACTORY& factory,
                                                const std::string& packKey, const UPGRADE& upgrade)
{
    const COMMON_TYPE common = ReadCommonType(stream, factory);
    if (!common.rootFound) {
        return nullptr;
    }
    const MAKE_VOICE* make = FindClass(common.uvfTypeName, common.editable);
    std::unique_ptr<VSF_VOICE> voice = make != nullptr ? (*make)(factory) : nullptr;
    // The first pass may have left the stream in a failed or end state. clear has to come before
    // seekg, which does nothing on a failed stream.
    stream.clear();
    stream.seekg(0);
    stream.sync();
    if (voice == nullptr || !voice->Load(stream, upgrade)) {
        return nullptr;
    }
    // Set only once Load has succeeded; a voice that fails to load is destroyed on return.
    voice->SetPackKey(packKey);
    return voice;
}

std::unique_ptr<VSF_VOICE> FACTORY::CopyVoice(const VSF_VOICE& voice)
{
    return voice.Clone();
}

std::unique_ptr<VSF_VOICE> FACTORY::CreateUniversalVoice(IOSTREAM_FACTORY& factory, const std::string& name)
{
    constexpr int elementCount = 8;
    // Passing false for editable means an entry registered with the rule ON is not found here.
    const MAKE_VOICE* make = FindClass("uvf:VOICE_COMMON_UNIVERSAL", false);
    std::unique_ptr<VSF_VOICE> voice = make != nullptr ? (*make)(factory) : nullptr;
    if (voice != nullptr) {
        CreateUVFBlock(voice.get(), elementCount, "");
        voice->EnsureInformation().voiceName = name;
    }
    return voice;
}

} // namespace VSF
