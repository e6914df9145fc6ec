/*
 * Parses and prints document versions and hands out the named versions as shared constants. Each
 * named accessor builds its object on the first call and returns the same reference afterwards, so
 * static initialisers elsewhere can call it in any order. The latest-version functions and the
 * version list are built on these accessors.
 */
#include "crateloom/vsf/version.h"

#include "crateloom/vsf/lib.h"

namespace VSF {

UVF_VERSION UVF_VERSION::Create(const std::string& text)
{
    if (text == "0.01") { // written by early tools for 0.1
        return Version0_1();
    }
    const std::vector<std::string> pieces = LIB::SplitString(text, ".");
    // The conditional yields a temporary string whose life the reference extends, so it stays
    // valid through the return. Text without a dot leaves it empty, and the empty text still goes
    // through StringToValue instead of becoming 0 here.
    const std::string& minorText = pieces.size() > 1 ? pieces[1] : std::string();
    return UVF_VERSION(LIB::StringToValue<std::uint16_t>(pieces[0]), LIB::StringToValue<std::uint16_t>(minorText));
}

std::string UVF_VERSION::StringValue() const
{
    // No zero padding, so text read as "1.03" comes back as "1.3".
    return LIB::DecimalText(majorNumber) + "." + LIB::DecimalText(minorNumber);
}

// The variable arguments let one macro serve both the two-number and the three-number constructor.
#define VSF_NAMED_VERSION(Class, Name, ...)                                                                            \
    const Class& Class::Name()                                                                                         \
    {                                                                                                                  \
        static const Class version(__VA_ARGS__);                                                                       \
        return version;                                                                                                \
    }

// The minor part is a whole number, not a decimal fraction: 1.12 is {1, 12} and sorts after 1.9.
VSF_NAMED_VERSION(UVF_VERSION, Version0_1, 0, 1)
VSF_NAMED_VERSION(UVF_VERSION, Version1_1, 1, 1)
VSF_NAMED_VERSION(UVF_VERSION, Version1_2, 1, 2)
VSF_NAMED_VERSION(UVF_VERSION, Version1_3, 1, 3)
VSF_NAMED_VERSION(UVF_VERSION, Version1_4, 1, 4)
VSF_NAMED_VERSION(UVF_VERSION, Version1_7, 1, 7)
VSF_NAMED_VERSION(UVF_VERSION, Version1_9, 1, 9)
VSF_NAMED_VERSION(UVF_VERSION, Version1_12, 1, 12)
VSF_NAMED_VERSION(UVF_VERSION, Version1_13, 1, 13)
VSF_NAMED_VERSION(UVF_VERSION, UndefinedVersion, 0xFFFF, 0xFFFF)

VSF_NAMED_VERSION(UVF_BINARY_VERSION, Version0_50_0, 0, 50, 0)
VSF_NAMED_VERSION(UVF_BINARY_VERSION, Version0_100_0, 0, 100, 0)
VSF_NAMED_VERSION(UVF_BINARY_VERSION, Version1_0_0, 1, 0, 0)
VSF_NAMED_VERSION(UVF_BINARY_VERSION, Version1_1_0, 1, 1, 0)
VSF_NAMED_VERSION(UVF_BINARY_VERSION, Version1_2_0, 1, 2, 0)
VSF_NAMED_VERSION(UVF_BINARY_VERSION, Version1_2_1, 1, 2, 1)
VSF_NAMED_VERSION(UVF_BINARY_VERSION, Version1_2_2, 1, 2, 2)
VSF_NAMED_VERSION(UVF_BINARY_VERSION, Version1_2_3, 1, 2, 3)
VSF_NAMED_VERSION(UVF_BINARY_VERSION, Version1_2_4, 1, 2, 4)
VSF_NAMED_VERSION(UVF_BINARY_VERSION, Version1_2_5, 1, 2, 5)

#undef VSF_NAMED_VERSION

const UVF_VERSION& UVF_VERSION::LatestVersion()
{
    // Chosen by hand: adding a newer accessor above does not change it.
    return Version1_13();
}

const UVF_BINARY_VERSION& UVF_BINARY_VERSION::LatestVersion()
{
    return Version1_2_5();
}

const std::vector<UVF_BINARY_VERSION>& UVF_BINARY_VERSION::Versions()
{
    // The entries are copies, so compare them by value, not by address, with what the accessors
    // return. Nothing sorts them; the order written here is the order callers get.
    static const std::vector<UVF_BINARY_VERSION> versions{
        Version0_50_0(), Version0_100_0(), Version1_0_0(), Version1_1_0(), Version1_2_0(),
        Version1_2_1(),  Version1_2_3(),   Version1_2_4(), Version1_2_5(),
    };
    return versions;
}

} // namespace VSF
