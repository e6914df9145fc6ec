/*
 * Does the integer arithmetic that turns wave addresses and loop points into frames of 16 samples,
 * and tells whether the wave data matches its sample type in compressed form. The functions hold
 * no state.
 */
#include "crateloom/vsf/waveform/wave_helpers.h"

namespace VSF {

SAMPLE_SYNC_INFO MakeSampleSyncInfo(UVF_WAVE_TYPE waveType, WAVE_DATA_FORMAT format)
{
    return {(waveType == WAVE_TYPE_LINEAR8 && format == WAVE_DATA_FORMAT::APC_L08) ||
            (waveType == WAVE_TYPE_LINEAR16 && format == WAVE_DATA_FORMAT::APC_L16)};
}

namespace LIB {

bool IsFrame(UVF_WAVE_TYPE waveType)
{
    return waveType == WAVE_TYPE_WXC || waveType == WAVE_TYPE_LINEAR16_FRAME;
}

void SnapFrame(std::uint32_t start, std::uint32_t end, std::uint32_t& startOut, std::uint32_t& endOut)
{
    // An end of 20 is 4 past a boundary, so both points move by 12 and the end becomes 32.
    const std::uint32_t pad = end % 16 != 0 ? 16 - end % 16 : 0;
    startOut = start + pad;
    endOut = end + pad;
}

std::uint32_t ExtendLoopEndPoint(std::uint32_t start, std::uint32_t end, std::uint32_t minimum)
{
    if (end <= start) {
        return end;
    }
    const std::uint32_t length = end - start;
    if (length >= minimum) {
        return end;
    }
    // Rounds up to whole loops: length 10 with a minimum of 16 gives 25 / 10 = 2 loops, so 20
    // samples.
    return start + (minimum + length - 1) / length * length;
}

std::uint32_t ExtendLoopEndFrame(std::uint32_t startFrame, std::uint32_t endFrame, std::uint32_t minimum)
{
    const std::uint32_t length = endFrame + 1 - startFrame;
    // The end frame is inclusive, so an end directly before the start means an empty loop;
    // returning here avoids dividing by zero.
    if (length == 0 || length >= minimum) {
        return endFrame;
    }
    return startFrame + (minimum + length - 1) / length * length - 1;
}

void ConvertLoopFrame(std::uint32_t loopStart, std::uint32_t loopEnd, std::uint32_t bytesPerSample,
                      std::uint32_t& loopStartFrame, std::uint32_t& loopEndFrame, std::uint8_t& subFrameOffset,
                      std::uint8_t& highBits)
{
    if (bytesPerSample == 1) {
        const std::uint32_t odd = loopStart % 2;
        loopStart -= odd;
        loopEnd -= odd;
    }
    const std::uint32_t pad = (16 - loopEnd % 16) % 16;
    loopStart += pad;
    loopEnd += pad;
    loopStartFrame = loopStart / 16;
    // The end frame is inclusive. An end of 0 would wrap around when 1 is subtracted, so it gives
    // frame 0.
    loopEndFrame = loopEnd < 16 ? 0 : loopEnd / 16 - 1;
    const std::uint32_t offset = bytesPerSample * (loopStart % 16);
    subFrameOffset = static_cast<std::uint8_t>(offset / 2);
    highBits = static_cast<std::uint8_t>(offset % 2);
}

} // namespace LIB
} // namespace VSF
