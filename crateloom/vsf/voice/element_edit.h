#pragma once
// Copy and paste of single voice elements through an ordinary UVF voice document reduced to
// one element and at most the one waveform it plays (clipboard or file), and element reset.
//
// Waveform answers (GetWaveformTypeElementOscBlock): 0 the oscillator plays a waveform of the
// voice, 1 a preset waveform of the keyed product (an empty key: of any product), 2 otherwise.

#include <istream>
#include <ostream>
#include <string>

#include "crateloom/vsf/voice/voice_data.h"

namespace VSF {

class ELEMENTEDIT {
public:
    // Writes a copy of the voice holding only element `element` (and its own waveform). False,
    // nothing written, when there is no such element or it plays a waveform the voice lacks.
    static bool Copy(std::ostream& stream, const VSF_VOICE& voice, int element);
    // Whether the source's first element can go into `element` of the target: same voice class,
    // a number 0..65534, and a waveform the target can play (a preset of `productKey`, or one
    // that the source carries).
    static bool CanPaste(const VSF_VOICE& source, const VSF_VOICE& target, int element,
                         const std::string& productKey);
    static bool CanPaste(std::istream& stream, const VSF_VOICE& target, int element, const std::string& productKey);
    // Puts the first element of the document as element `element` of the target, with the
    // waveform it plays. False, target unchanged, when it cannot be pasted.
    static bool Paste(std::istream& stream, VSF_VOICE& target, int element, const std::string& productKey);
    // Resets the element to default values playing an empty waveform (its own number when it
    // played one of the voice, else a new one).
    static bool Delete(VSF_VOICE& voice, int element);
};

} // namespace VSF
