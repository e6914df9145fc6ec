/*
 * Picks between two stateless splitters, each a function-local static built once and shared by
 * reference.
 */
#include "crateloom/vsf/word_endian.h"

namespace VSF {

const IWORD_ENDIAN& GetWordEndian(ENDIAN_TYPE endian)
{
    static const BE_WORD_ENDIAN bigEndian;
    static const LE_WORD_ENDIAN littleEndian;
    if (endian == ENDIAN_BIG) {
        return bigEndian;
    }
    return littleEndian;
}

} // namespace VSF
