#pragma once
// Explicit instantiation of a voice type's classes. They are templates over the type's records;
// left to implicit instantiation they would be compiled again, whole, in every file that makes a
// voice of the type (the ROM build, installs, tools, tests). A type's header declares its
// instances with MODE `extern`; its own source file defines them with an empty MODE.
//
// Use inside namespace VSF, after the classes named are complete.

#include "crateloom/vsf/types/common/type_reading.h"
#include "crateloom/vsf/voice/block_composition.h"
#include "crateloom/vsf/voice/element.h"
#include "crateloom/vsf/voice/parameter_blocks.h"
#include "crateloom/vsf/voice/voice_common.h"
#include "crateloom/vsf/voice/voice_data.h"

// A parameter block over BLOCK_DERIVED<KIND, RECORD, N> read by TYPE_COMMON::TYPE_BLOCK; BLOCK
// is the block class the factory makes.
#define VSF_BLOCK_INSTANCES(MODE, KIND, RECORD, N, BLOCK)                        \
    MODE template class BLOCK_DERIVED<KIND, RECORD, N>;                          \
    MODE template class DESCRIBED_BLOCK<BLOCK_DERIVED<KIND, RECORD, N>>;         \
    MODE template class TYPE_COMMON::TYPE_BLOCK<BLOCK_DERIVED<KIND, RECORD, N>>; \
    MODE template class BLOCK_FACTORY_DERIVED<BLOCK>

// The block composition of the seven blocks, in the composition's order, and its factory.
#define VSF_COMPOSITION_INSTANCES(MODE, OSC, TRG, PAN, LFO, PIT, AMP, FLT)            \
    MODE template class BLOCK_COMPOSITION_DERIVED<OSC, TRG, PAN, LFO, PIT, AMP, FLT>; \
    MODE template class BLOCK_COMPOSITION_FACTORY_DERIVED<                            \
        BLOCK_COMPOSITION_DERIVED<OSC, TRG, PAN, LFO, PIT, AMP, FLT>>
