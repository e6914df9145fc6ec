/*
 * Holds a compile-time table of effect types and answers two questions from it: which known type
 * stands in for a requested one, and which MIDI system-exclusive events set its variation. A type
 * arrives as an (MSB, LSB) pair and is packed into one number to be compared with the rows.
 * normalizeDSP() and dspVariationFast() share one linear search. A type that came out of
 * normalizeDSP() has a row, so dspVariationFast() then works from that row and not from its
 * fallback event. The table is constant, so calls leave no state behind for one another.
 */
#include "crateloom/instrument/effect_zrd_qk16.h"

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "crateloom/instrument/qvz.h"

namespace Instrument::ModelSpec::ZRD_QK16 {

namespace {

// Evaluated at compile time for the constexpr table below, so a bad row stops the build: a fourth
// setting would write past the three slots, which a constant expression may not do. Echo shows the
// result: MSB 7 and LSB 0 give type 1792, count 2, numbers {2, 4, 0} and values {65, 65, 0}.
constexpr EST_S_TYPE_TBL row(std::string_view name, std::string_view shortName, std::string_view category, int msb,
                             int lsb, std::initializer_list<EffectSetting> settings)
{
    // The initialisers are positional and must follow the field order of EST_S_TYPE_TBL. The two
    // empty braces zero both arrays, so a slot without a setting reads as number 0, the mark of an
    // empty slot. MSB 1 and LSB 21 give 1 * 256 + 21 = 277; different pairs get different codes as
    // long as the LSB stays below 256.
    EST_S_TYPE_TBL result{name, shortName, category, msb * 256 + lsb, static_cast<std::uint8_t>(settings.size()), {}, {}};
    // An initializer_list has no index operator, so the slot is counted beside the loop.
    std::size_t slot = 0;
    // Slots fill from 0 without gaps in the order written, and dspVariationFast() later sends the
    // events in that same order. Multi FX Oldies Delay thus sets its stored parameter 16 before
    // 15.
    for (const EffectSetting& setting : settings) {
        // Kept as written, counted from 1; the minus one is applied when an event is built.
        // Subtracting here already would turn stored number 1 into 0 and make the setting look
        // like an empty slot.
        result.paramNo[slot] = setting.paramNo;
        // Some values exceed one byte, such as 3750 in Cross Delay 2, so the field has 16 bits and
        // the event spreads it over two bytes.
        result.paramValue[slot] = setting.paramValue;
        ++slot;
    }
    return result;
}

// Stored parameter number = value; an event carries the number minus one.
constexpr std::array est_stEffTbl = {
    row("Basic Hall", "BasicHall", "Hall", 1, 21, {{1, 19}}),
    row("Light Hall", "", "Hall", 1, 22, {{1, 19}}),
    row("Ballad Hall", "", "Hall", 1, 19, {{1, 28}}),
    row("Piano Hall", "", "Hall", 1, 20, {{1, 27}}),
    row("Hall 1", "", "Hall", 1, 0, {{1, 6}}),
    row("Hall 2", "", "Hall", 1, 16, {{1, 6}}),
    row("Hall 3", "", "Hall", 1, 17, {{1, 11}}),
    row("Hall 4", "", "Hall", 1, 18, {{1, 15}}),
    row("Hall 5", "", "Hall", 1, 1, {{1, 38}}),
    row("Vocal Hall 1", "", "Hall", 1, 27, {{1, 36}}),
    row("Vocal Hall 2", "", "Hall", 1, 28, {{1, 33}}),
    row("Hall M", "", "Hall", 1, 6, {{1, 12}}),
    row("Hall L", "", "Hall", 1, 7, {{1, 11}}),
    row("Atmosphere Hall", "AtmoHall", "Hall", 1, 23, {{1, 31}, {5, 43}, {15, 70}}),
    row("Large Hall", "", "Hall", 1, 2, {{1, 20}}),
    row("Medium Hall", "", "Hall", 1, 3, {{1, 18}}),
    row("Tunnel", "", "Hall", 17, 0, {{1, 22}}),
    row("Canyon", "", "Hall", 18, 0, {{1, 57}}),
    row("Acoustic Room", "", "Room", 2, 20, {{1, 13}}),
    row("Drums Room", "", "Room", 2, 21, {{1, 3}}),
    row("Percussion Room", "", "Room", 2, 22, {{1, 12}}),
    row("Room 1", "", "Room", 2, 16, {{1, 16}}),
    row("Room 2", "", "Room", 2, 17, {{1, 16}}),
    row("Room 3", "", "Room", 2, 18, {{1, 19}}),
    row("Room 4", "", "Room", 2, 19, {{1, 28}}),
    row("Room 5", "Room5", "Room", 2, 0, {{1, 0}}),
    row("Room 6", "", "Room", 2, 1, {{1, 7}}),
    row("Room 7", "", "Room", 2, 2, {{1, 4}}),
    row("Room S", "", "Room", 2, 5, {{1, 7}}),
    row("Room M", "", "Room", 2, 6, {{1, 6}}),
    row("Room L", "", "Room", 2, 7, {{1, 6}}),
    row("Warm Room", "", "Room", 2, 3, {{1, 3}}),
    row("White Room", "", "Room", 16, 0, {{1, 27}}),
    row("Woody Room", "", "Room", 2, 4, {{1, 5}}),
    row("Basement", "", "Room", 19, 0, {{1, 27}}),
    row("Stage", "", "Stage", 3, 16, {{1, 4}}),
    row("Stage 2", "", "Stage", 3, 17, {{1, 6}}),
    row("Stage 3", "", "Stage", 3, 0, {{1, 30}}),
    row("Stage 4", "", "Stage", 3, 1, {{1, 24}}),
    row("Plate", "", "Plate", 4, 16, {{1, 6}}),
    row("Plate 2", "", "Plate", 4, 17, {{1, 9}}),
    row("Plate 3", "", "Plate", 4, 0, {{1, 16}}),
    row("GM Plate", "", "Plate", 4, 7, {{1, 8}}),
    row("Rich Plate", "", "Plate", 4, 1, {{1, 23}}),
    row("Delay LCR 1", "", "Delay", 5, 16, {{5, 64}}),
    row("Delay LCR 2", "", "Delay", 5, 0, {{5, 64}}),
    row("Delay LR", "", "Delay", 6, 0, {{5, 64}}),
    row("Echo", "Echo", "Delay", 7, 0, {{2, 65}, {4, 65}}),
    row("Cross Delay 1", "", "Delay", 8, 0, {{3, 84}}),
    row("Cross Delay 2", "CrossDelay2", "Delay", 8, 16, {{1, 3650}, {2, 3750}}),
    row("Tempo Delay 1", "", "Delay", 21, 0, {{1, 9}}),
    row("Tempo Delay 2", "", "Delay", 21, 16, {{1, 13}, {2, 82}}),
    row("Tempo Echo", "", "Delay", 21, 8, {{1, 8}}),
    row("Tempo Cross 1", "", "Delay", 22, 0, {{1, 9}, {2, 9}}),
    row("Tempo Cross 2", "", "Delay", 22, 16, {{2, 13}}),
    row("Tempo Cross 3", "TempoCross3", "Delay", 22, 17, {{2, 11}, {3, 84}, {5, 7}}),
    row("Tempo Cross 4", "", "Delay", 22, 18, {{2, 10}, {3, 80}, {4, 2}}),
    row("Karaoke 1", "", "Delay", 20, 0, {{2, 74}}),
    row("Karaoke 2", "", "Delay", 20, 1, {{2, 64}}),
    row("Karaoke 3", "", "Delay", 20, 2, {{2, 86}}),
    row("Multi FX Distortion Solo", "MltDistSolo", "Dist", 95, 32, {{12, 67}, {13, 2}}),
    row("Multi FX Distortion Basic", "", "Dist", 95, 33, {{12, 67}, {13, 2}}),
    row("Multi FX Overdrive Chorus", "", "Dist", 95, 34, {{15, 74}}),
    row("Multi FX Crunch Wah", "", "Dist", 95, 35, {{12, 82}}),
    row("Multi FX Oldies Delay", "", "Dist", 95, 36, {{16, 54}, {15, 36}}),
    row("Multi FX Vintage Echo", "", "Dist", 95, 37, {{16, 26}, {15, 30}}),
    row("Small Stereo Distortion", "", "Dist", 96, 32, {{5, 64}, {6, 5}, {9, 32}}),
    row("Small Stereo Overdrive", "", "Dist", 96, 33, {{7, 80}, {6, 1}, {5, 64}}),
    row("Small Stereo Vintage Amp", "", "Dist", 96, 34, {{5, 66}, {6, 6}, {9, 55}}),
    row("Small Stereo Heavy Dist", "", "Dist", 96, 35, {{5, 76}, {11, 6}}),
    row("British Combo Classic", "", "Dist", 97, 32, {{3, 100}, {2, 70}, {9, 65}}),
    row("British Combo Top Boost", "", "Dist", 97, 33, {{2, 80}, {4, 80}, {11, 8}}),
    row("British Combo Custom", "", "Dist", 97, 34, {{3, 80}, {2, 90}, {9, 65}}),
    row("British Combo Heavy", "", "Dist", 97, 35, {{3, 86}, {7, 0}, {11, 6}}),
    row("British Legend Blues", "", "Dist", 98, 32, {{2, 74}, {6, 10}, {7, 20}}),
    row("British Legend Heavy1", "", "Dist", 98, 33, {{2, 86}, {6, 90}, {11, 5}}),
    row("British Legend Heavy2", "", "Dist", 98, 34, {{2, 80}, {11, 2}, {9, 37}}),
    row("British Legend Clean", "", "Dist", 98, 35, {{2, 42}, {6, 84}, {11, 3}}),
    row("British Legend Dirty Clean", "", "Dist", 98, 36, {{2, 22}, {5, 70}, {11, 5}}),
    row("V Distortion Crunch", "", "Dist", 98, 18, {{1, 23}, {5, 84}}),
    row("V Distortion Blues", "", "Dist", 98, 21, {{1, 32}, {5, 74}}),
    row("Stereo Amp Sim Solid", "", "Dist", 75, 29, {{1, 40}, {4, 114}}),
    row("Stereo Amp Sim Crunch", "", "Dist", 75, 30, {{1, 32}, {3, 44}, {4, 100}}),
    row("Stereo Amp Sim Blues", "", "Dist", 75, 28, {{1, 24}, {4, 106}}),
    row("V Distortion Hard + Delay", "VDistHd+Dly", "Dist", 98, 1, {{6, 1500}, {7, 3000}, {8, 3000}}),
    row("V Distortion Warm", "", "Dist", 98, 22, {{1, 44}, {5, 78}}),
    row("V Distortion Classic Hard", "", "Dist", 98, 23, {{1, 46}, {5, 76}}),
    row("V Distortion Classic Soft", "", "Dist", 98, 20, {{1, 34}, {5, 72}}),
    row("V Distortion Metal", "", "Dist", 98, 24, {{4, 13}, {5, 78}}),
    row("V Distortion Edgy", "", "Dist", 98, 19, {{4, 14}}),
    row("V Distortion Solid", "", "Dist", 98, 25, {{3, 3}, {4, 16}, {5, 80}}),
    row("V Distortion Clean 1", "", "Dist", 98, 17, {{2, 3}, {5, 82}}),
    row("V Distortion Clean 2", "", "Dist", 98, 26, {{1, 10}, {4, 12}, {5, 100}}),
    row("V Distortion Twin", "", "Dist", 98, 16, {{1, 20}, {5, 34}}),
    row("V Distortion Rockabilly", "", "Dist", 103, 18, {{1, 27}, {4, 13}, {5, 50}}),
    row("V Distortion Jazz Clean", "", "Dist", 98, 27, {{1, 7}, {2, 3}, {3, 1}}),
    row("V Distortion Fusion", "", "Dist", 103, 19, {{3, 3}}),
    row("V Distortion Hard", "", "Dist", 98, 0, {{1, 15}, {5, 100}}),
    row("V Distortion Soft", "", "Dist", 98, 2, {{4, 2}, {5, 100}}),
    row("Stereo Amp Sim Clean", "", "Dist", 75, 27, {{2, 3}}),
    row("Stereo Amp Sim BluesHarp", "", "Dist", 75, 31, {{1, 4}, {3, 51}, {4, 122}}),
    row("Distortion Hard 1", "", "Dist", 75, 16, {{1, 32}}),
    row("Distortion Hard 2", "", "Dist", 75, 22, {{1, 9}}),
    row("Distortion Soft 1", "", "Dist", 75, 17, {{1, 50}}),
    row("Distortion Soft 2", "", "Dist", 75, 23, {{1, 4}, {4, 95}}),
    row("Distortion Heavy", "", "Dist", 73, 0, {{1, 13}}),
    row("Overdrive", "", "Dist", 74, 0, {{1, 19}}),
    row("Stereo Distortion", "", "Dist", 73, 8, {{1, 8}}),
    row("Stereo Overdrive", "", "Dist", 74, 8, {{1, 21}}),
    row("Stereo Distortion Hard", "", "Dist", 75, 18, {{1, 20}}),
    row("Stereo Distortion Soft", "", "Dist", 75, 19, {{1, 10}}),
    row("Amp Simulator 1", "", "Dist", 75, 0, {{3, 45}}),
    row("Amp Simulator 2", "", "Dist", 75, 1, {{2, 6}}),
    row("Stereo Amp Simulator 1", "", "Dist", 75, 20, {{1, 6}}),
    row("Stereo Amp Simulator 2", "", "Dist", 75, 21, {{1, 9}}),
    row("Stereo Amp Simulator 3", "", "Dist", 75, 8, {{1, 10}}),
    row("Stereo Amp Simulator 4", "", "Dist", 75, 24, {{1, 45}}),
    row("Stereo Amp Simulator 5", "", "Dist", 75, 25, {{1, 9}}),
    row("Stereo Amp Simulator 6", "", "Dist", 75, 26, {{1, 20}}),
    row("Distortion + Delay 1", "", "Dist", 95, 16, {{6, 5}, {7, 88}}),
    row("Distortion + Delay 2", "", "Dist", 95, 0, {{4, 64}, {6, 10}}),
    row("Overdrive + Delay 1", "", "Dist", 95, 17, {{6, 16}, {7, 127}}),
    row("Overdrive + Delay 2", "", "Dist", 95, 1, {{4, 114}, {6, 50}}),
    row("Comp + Dist + Delay 1", "", "Dist", 96, 16, {{1, 2000}}),
    row("Comp + Dist + Delay 2", "", "Dist", 96, 0, {{2, 104}, {4, 10}}),
    row("Comp + OD + Delay 1", "", "Dist", 96, 17, {{1, 2000}}),
    row("Comp + OD + Delay 2", "", "Dist", 96, 1, {{2, 56}, {4, 50}}),
    row("V Distortion Soft + Delay", "", "Dist", 98, 3, {{6, 1500}, {7, 3000}, {8, 3000}}),
    row("V Dist Hard + Tmp Delay 1", "", "Dist", 103, 0, {{6, 9}}),
    row("V Dist Hard + Tmp Delay 2", "", "Dist", 103, 17, {{11, 127}}),
    row("V Dist Soft + Tmp Delay 1", "", "Dist", 103, 1, {{6, 8}}),
    row("V Dist Soft + Tmp Delay 2", "", "Dist", 103, 16, {{6, 11}}),
    row("Distortion + Tempo Delay", "", "Dist", 100, 0, {{1, 8}}),
    row("Overdrive + Tempo Delay", "", "Dist", 100, 1, {{1, 10}}),
    row("Comp + Distortion 1", "", "Dist", 73, 16, {{1, 5}}),
    row("Comp + Distortion 2", "", "Dist", 73, 1, {{1, 20}}),
    row("Comp + Dist + Tmp Delay", "", "Dist", 101, 0, {{1, 8}}),
    row("Comp + OD + Tmp Delay 1", "", "Dist", 101, 1, {{1, 9}}),
    row("Comp + OD + Tmp Delay 2", "", "Dist", 101, 16, {{1, 8}}),
    row("Comp + OD + Tmp Delay 3", "", "Dist", 101, 17, {{1, 9}}),
    row("Comp + OD + Tmp Delay 4", "", "Dist", 101, 18, {{1, 8}}),
    row("Comp + OD + Tmp Delay 5", "", "Dist", 101, 19, {{3, 59}}),
    row("Comp + OD + Tmp Delay 6", "", "Dist", 101, 20, {{1, 9}}),
    row("Compressor Medium", "", "Comp", 83, 16, {{3, 101}}),
    row("Compressor Heavy", "", "Comp", 83, 17, {{3, 99}}),
    row("Compressor Melody", "", "Comp", 105, 16, {{5, 70}}),
    row("Compressor Bass", "", "Comp", 105, 17, {{2, 62}, {3, 65}}),
    row("Multiband Compressor", "", "Comp", 105, 0, {{2, 80}}),
    row("Compressor", "", "Comp", 83, 0, {{3, 80}}),
    row("EQ Telephone", "", "EQ", 76, 17, {{5, 64}}),
    row("3Band EQ", "", "EQ", 76, 0, {{3, 69}}),
    row("EQ Disco", "", "EQ", 76, 16, {{5, 64}}),
    row("2Band EQ", "", "EQ", 77, 0, {{2, 72}}),
    row("Stereo 3Band EQ", "", "EQ", 76, 18, {{3, 69}}),
    row("Harmonic Enhancer 1", "", "EQ", 81, 16, {{2, 40}}),
    row("Harmonic Enhancer 2", "", "EQ", 81, 0, {{2, 45}}),
    row("Isolator", "", "EQ", 115, 0, {{1, 0}}),
    row("Chorus 1", "", "Cho", 66, 17, {{1, 10}}),
    row("Chorus 2", "", "Cho", 66, 8, {{1, 16}}),
    row("Symphonic", "", "Cho", 68, 16, {{1, 19}}),
    row("Chorus 3", "", "Cho", 66, 16, {{1, 21}}),
    row("Chorus 4", "", "Cho", 66, 1, {{1, 44}}),
    row("Chorus 5", "", "Cho", 65, 2, {{1, 12}}),
    row("Chorus 6", "", "Cho", 65, 0, {{1, 12}}),
    row("Chorus 7", "", "Cho", 65, 1, {{1, 12}}),
    row("Chorus 8", "", "Cho", 65, 8, {{1, 15}}),
    row("Chorus Fast", "", "Cho", 65, 16, {{1, 56}, {2, 25}, {6, 28}}),
    row("Chorus Lite", "", "Cho", 65, 17, {{1, 5}, {2, 58}, {4, 76}}),
    row("GM Chorus 1", "", "Cho", 65, 3, {{1, 24}}),
    row("GM Chorus 2", "", "Cho", 65, 4, {{1, 9}}),
    row("GM Chorus 3", "", "Cho", 65, 5, {{1, 16}}),
    row("GM Chorus 4", "", "Cho", 65, 6, {{1, 9}}),
    row("Feedback Chorus", "", "Cho", 65, 7, {{1, 11}}),
    row("Celeste 1", "", "Cho", 66, 0, {{1, 23}}),
    row("Celeste 2", "", "Cho", 66, 2, {{1, 9}}),
    row("Symphonic 2", "", "Cho", 68, 0, {{1, 19}}),
    row("Ensemble Detune 1", "", "Cho", 87, 0, {{1, 44}}),
    row("Ensemble Detune 2", "", "Cho", 87, 16, {{1, 39}}),
    row("Ambience Chorus", "", "Cho", 65, 9, {{1, 12}}),
    row("Ambience Celeste", "", "Cho", 66, 9, {{1, 23}}),
    row("Ambience Symphonic", "", "Cho", 68, 9, {{1, 23}}),
    row("Flanger", "", "Flang", 67, 8, {{1, 12}}),
    row("V Flanger", "", "Flang", 104, 0, {{1, 16}}),
    row("Tempo Flanger", "", "Flang", 107, 0, {{1, 14}}),
    row("Flanger 2", "", "Flang", 67, 16, {{1, 25}}),
    row("Flanger 3", "", "Flang", 67, 17, {{1, 16}}),
    row("Flanger 4", "", "Flang", 67, 1, {{3, 8}}),
    row("Flanger 5", "", "Flang", 67, 0, {{3, 114}}),
    row("GM Flanger", "", "Flang", 67, 7, {{1, 9}}),
    row("Ambience Flanger", "", "Flang", 67, 9, {{1, 25}}),
    row("Phaser", "", "Phas", 72, 0, {{1, 33}}),
    row("Tempo Phaser", "", "Phas", 108, 0, {{1, 14}}),
    row("E-Piano Phaser", "", "Phas", 72, 17, {{1, 40}}),
    row("Phaser 2", "", "Phas", 72, 8, {{1, 32}}),
    row("Phaser 3", "", "Phas", 72, 19, {{1, 4}, {2, 112}, {4, 110}}),
    row("Tempo Phaser 2", "", "Phas", 108, 16, {{1, 21}, {2, 86}, {4, 106}}),
    row("E-Piano Phaser 2", "", "Phas", 72, 18, {{1, 34}}),
    row("E-Piano Phaser 3", "", "Phas", 72, 16, {{1, 24}}),
    row("Auto Wah", "", "A.Wah", 78, 16, {{1, 79}}),
    row("Auto Wah + Distortion", "", "A.Wah", 78, 17, {{11, 10}}),
    row("Tempo Auto Wah", "", "A.Wah", 79, 0, {{1, 12}}),
    row("Auto Wah 2", "", "A.Wah", 78, 0, {{1, 75}}),
    row("Auto Wah + Distortion 2", "", "A.Wah", 78, 1, {{1, 68}, {11, 15}}),
    row("Auto Wah + Dist Hard", "", "A.Wah", 78, 21, {{11, 20}, {15, 112}}),
    row("Auto Wah + Dist Heavy", "", "A.Wah", 78, 23, {{11, 14}, {15, 102}}),
    row("Auto Wah + Dist Lite", "", "A.Wah", 78, 25, {{11, 14}, {15, 104}}),
    row("Auto Wah + Overdrive 1", "", "A.Wah", 78, 18, {{11, 10}}),
    row("Auto Wah + Overdrive 2", "", "A.Wah", 78, 2, {{1, 78}, {11, 15}}),
    row("Auto Wah + OD Hard", "", "A.Wah", 78, 22, {{11, 8}, {15, 108}}),
    row("Auto Wah + OD Heavy", "", "A.Wah", 78, 24, {{11, 8}, {15, 106}}),
    row("Auto Wah + OD Lite", "", "A.Wah", 78, 26, {{11, 8}, {15, 102}}),
    row("Tmp AutoWah + Dist", "", "A.Wah", 79, 1, {{1, 12}, {11, 15}}),
    row("Tmp AutoWah + Dist Hard", "", "A.Wah", 79, 21, {{11, 20}, {15, 112}}),
    row("Tmp AutoWah + Dist Heavy", "", "A.Wah", 79, 23, {{11, 14}, {15, 102}}),
    row("Tmp AutoWah + Dist Lite", "", "A.Wah", 79, 25, {{11, 14}, {15, 104}}),
    row("Tmp AutoWah + OD", "", "A.Wah", 79, 2, {{1, 12}, {11, 15}}),
    row("Tmp AutoWah + OD Hard", "", "A.Wah", 79, 22, {{11, 8}, {15, 108}}),
    row("Tmp AutoWah + OD Heavy", "", "A.Wah", 79, 24, {{11, 8}, {15, 106}}),
    row("Tmp AutoWah + OD Lite", "", "A.Wah", 79, 26, {{11, 8}, {15, 102}}),
    row("Touch Wah", "", "T.Wah", 82, 0, {{2, 27}}),
    row("Touch Wah + Distortion", "", "T.Wah", 82, 16, {{11, 16}}),
    row("Touch Wah 2", "", "T.Wah", 82, 8, {{2, 35}}),
    row("Touch Wah 3", "", "T.Wah", 82, 20, {{2, 35}}),
    row("Touch Wah + Distortion 2", "", "T.Wah", 82, 1, {{2, 35}, {11, 15}}),
    row("Touch Wah + Dist Hard", "", "T.Wah", 82, 21, {{11, 20}, {15, 112}}),
    row("Touch Wah + Dist Heavy", "", "T.Wah", 82, 23, {{11, 14}, {15, 102}}),
    row("Touch Wah + Dist Lite", "", "T.Wah", 82, 25, {{11, 14}, {15, 104}}),
    row("Touch Wah + Overdrive 1", "", "T.Wah", 82, 17, {{11, 14}}),
    row("Touch Wah + Overdrive 2", "", "T.Wah", 82, 2, {{2, 35}, {11, 15}}),
    row("Touch Wah + OD Hard", "", "T.Wah", 82, 22, {{11, 8}, {15, 108}}),
    row("Touch Wah + OD Heavy", "", "T.Wah", 82, 24, {{11, 8}, {15, 106}}),
    row("Touch Wah + OD Lite", "", "T.Wah", 82, 26, {{11, 8}, {15, 102}}),
    row("Wah + Dist + Delay 1", "", "T.Wah", 97, 16, {{1, 2500}}),
    row("Wah + Dist + Delay 2", "", "T.Wah", 97, 0, {{4, 60}, {12, 20}}),
    row("Wah + Dist + Tmp Delay", "", "T.Wah", 102, 0, {{1, 10}}),
    row("Wah + Overdrive + Delay 1", "", "T.Wah", 97, 17, {{1, 1250}}),
    row("Wah + Overdrive + Delay 2", "", "T.Wah", 97, 1, {{4, 40}, {12, 20}}),
    row("Wah + OD + Tmp Delay 1", "", "T.Wah", 102, 1, {{1, 8}}),
    row("Wah + OD + Tmp Delay 2", "", "T.Wah", 102, 16, {{1, 9}}),
    row("Clavi Touch Wah", "", "T.Wah", 82, 18, {{1, 34}}),
    row("EP Touch Wah", "", "T.Wah", 82, 19, {{1, 25}}),
    row("Pedal Wah", "", "P.Wah", 122, 0, {{4, 41}}),
    row("Pedal Wah + Distortion", "", "P.Wah", 122, 1, {{11, 20}}),
    row("Pedal Wah + Dist Hard", "", "P.Wah", 122, 21, {{11, 20}, {15, 112}}),
    row("Pedal Wah + Dist Heavy", "", "P.Wah", 122, 23, {{11, 14}, {15, 102}}),
    row("Pedal Wah + Dist Lite", "", "P.Wah", 122, 25, {{11, 14}, {15, 104}}),
    row("Pedal Wah + Overdrive", "", "P.Wah", 122, 2, {{11, 12}, {15, 60}}),
    row("Pedal Wah + OD Hard", "", "P.Wah", 122, 22, {{11, 8}, {15, 108}}),
    row("Pedal Wah + OD Heavy", "", "P.Wah", 122, 24, {{11, 8}, {15, 106}}),
    row("Pedal Wah + OD Lite", "", "P.Wah", 122, 26, {{11, 8}, {15, 102}}),
    row("Dual Rotary Speaker Bright", "", "RotSp", 99, 16, {{16, 1}}),
    row("Dual Rotary Speaker Warm", "", "RotSp", 99, 17, {{16, 1}}),
    row("Rotary Speaker", "", "RotSp", 69, 16, {{1, 86}}),
    row("Dual Rotary Speaker 1", "", "RotSp", 99, 0, {{16, 1}}),
    row("Dual Rotary Speaker 2", "", "RotSp", 99, 1, {{16, 1}}),
    row("Rotary Speaker 2", "", "RotSp", 71, 17, {{1, 92}}),
    row("Rotary Speaker 3", "", "RotSp", 71, 18, {{1, 91}}),
    row("Rotary Speaker 4", "", "RotSp", 70, 17, {{1, 95}}),
    row("Rotary Speaker 5", "", "RotSp", 66, 18, {{1, 91}}),
    row("Rotary Speaker 6", "", "RotSp", 69, 0, {{1, 92}}),
    row("Rotary Speaker 7", "", "RotSp", 71, 22, {{1, 91}}),
    row("2way Rotary Speaker", "", "RotSp", 86, 0, {{1, 95}}),
    row("Dist + Rotary SP", "", "RotSp", 69, 1, {{1, 90}, {2, 68}}),
    row("Dist + 2way Rotary SP", "", "RotSp", 86, 1, {{1, 92}}),
    row("OD + Rotary SP", "", "RotSp", 69, 2, {{1, 92}, {2, 78}}),
    row("OD + 2way Rotary SP", "", "RotSp", 86, 2, {{1, 92}}),
    row("Amp Sim + Rotary SP", "", "RotSp", 69, 3, {{1, 92}, {2, 72}}),
    row("Amp Sim + 2way Rotary SP", "", "RotSp", 86, 3, {{1, 91}}),
    row("Tremolo", "", "Trmlo", 70, 16, {{1, 87}}),
    row("E-Piano Tremolo", "", "Trmlo", 70, 18, {{1, 76}}),
    row("Tempo Tremolo", "", "Trmlo", 120, 0, {{1, 9}}),
    row("Tremolo 2", "", "Trmlo", 71, 19, {{1, 65}}),
    row("Tremolo 3", "", "Trmlo", 70, 0, {{1, 90}}),
    row("Guitar Tremolo 1", "", "Trmlo", 71, 20, {{1, 80}}),
    row("Guitar Tremolo 2", "", "Trmlo", 70, 19, {{1, 81}}),
    row("Vibraphone Rotor", "", "Trmlo", 119, 0, {{1, 77}}),
    row("Auto Pan", "", "A.Pan", 71, 16, {{1, 48}}),
    row("Tempo Auto Pan", "", "A.Pan", 121, 0, {{1, 12}}),
    row("Auto Pan 2", "", "A.Pan", 71, 0, {{1, 84}}),
    row("Auto Pan 3", "", "A.Pan", 71, 1, {{1, 84}}),
    row("E-Piano Auto Pan", "", "A.Pan", 71, 21, {{1, 44}}),
    row("Tempo Auto Pan 2", "", "A.Pan", 121, 1, {{1, 17}}),
    row("Early Reflection 1", "", "ER", 9, 0, {{11, 2}}),
    row("Early Reflection 2", "", "ER", 9, 1, {{11, 2}}),
    row("Gate Reverb 1", "", "ER", 10, 0, {{5, 94}}),
    row("Gate Reverb 2", "", "ER", 10, 16, {{5, 94}}),
    row("Reverse Gate", "", "ER", 11, 0, {{5, 94}}),
    row("Noise Gate", "", "Misc", 84, 0, {{3, 89}}),
    row("Pitch Change 1", "", "Misc", 80, 16, {{5, 94}}),
    row("Pitch Change 2", "", "Misc", 80, 0, {{5, 80}}),
    row("Pitch Change 3", "", "Misc", 80, 1, {{5, 118}}),
    row("Voice Cancel", "", "Misc", 85, 0, {{11, 25}}),
    row("Ambience", "", "Misc", 88, 0, {{1, 103}}),
    row("Talking Modulation", "", "Misc", 93, 0, {{1, 4}}),
    row("No Effect", "NO EFFECT", "NOEFF", 0, 0, {}),
    row("Through", "THRU", "THRU", 64, 0, {}),
};

// One system-exclusive event as a standard MIDI file carries it: F0, the length of the rest,
// then the parameter change with parameter number, value high and value low in bytes 10-12.
const std::vector<int> noneSmfSysEx = {0xF0, 0x0C, 0x43, 0x73, 0x01, 0x51, 0x08, 0x00, 0x12, 0x03, 0x00, 0x00, 0x00, 0xF7};
// Positions count from the F0 at index 0, with the length at index 1. The length 0x0C covers the
// 12 bytes from index 2 to the closing F7 at index 13. Overwriting indexes 10 to 12 in place keeps
// that length right; inserting or removing a byte would not.
constexpr std::size_t paramByte = 10;
constexpr std::size_t valueHighByte = 11;
constexpr std::size_t valueLowByte = 12;

// Scans in table order and returns the first row that the predicate accepts, or null when there is
// none. The pointer leads into the constant table, so it stays valid for the whole run and the
// caller must not free it. The predicate runs once for each row up to the match; searchMSB()
// depends on this to visit every row.
const EST_S_TYPE_TBL* search(const std::function<bool(const EST_S_TYPE_TBL&)>& predicate)
{
    const auto found = std::find_if(est_stEffTbl.begin(), est_stEffTbl.end(), predicate);
    // The end iterator has no row behind it, so it has to become null before anything is
    // dereferenced.
    return found == est_stEffTbl.end() ? nullptr : &*found;
}

// Exact lookup by packed code, with no fallback: (98, 19) becomes 25107 and finds V Distortion
// Edgy, while (98, 50) becomes 25138 and gives null. Callers have to test for null before they use
// the row.
const EST_S_TYPE_TBL* search(const EffectType& type)
{
    // 64-bit, so that no pair of ints overflows; out-of-range parts then match no row.
    const std::int64_t code = std::int64_t{type.first} * 256 + type.second;
    // The lambda selects the predicate overload above, so this is not a recursion. The row's
    // 32-bit type is widened for the comparison; narrowing the code instead could bring a huge
    // request down onto the number of a real row.
    return search([code](const EST_S_TYPE_TBL& row) { return row.type == code; });
}

// Fallback for a type without a row of its own: the MSB of the request decides and its LSB is
// ignored. (98, 50) gives (98, 0), the lowest type with MSB 98. (0, 5) gives (0, 0), No Effect,
// because MSB 0 does have a row. (50, 0) has none and gives (64, 0). Whichever way it ends, the
// result is a type that the table holds.
EffectType searchMSB(const EffectType& type)
{
    // Pointers into the constant table, so gathering copies no rows and the pointers cannot
    // dangle.
    std::vector<const EST_S_TYPE_TBL*> candidates;
    // The search serves as a plain walk over the table here. Its result is null each time and is
    // dropped; the rows come back through the captured vector.
    search([&](const EST_S_TYPE_TBL& row) {
        // Recovers the MSB from the packed code, as in 277 / 256 = 1. The remainder keeps the
        // row's side within 0 to 255, so a requested MSB outside that range, such as -1 or 300,
        // equals no row and ends in the (64, 0) fallback.
        if ((row.type / 256) % 256 == type.first) {
            candidates.push_back(&row);
        }
        // False means "no match", which keeps the walk going to the last row. True would stop it
        // at the first row with this MSB, and that need not be the lowest.
        return false;
    });
    // Must come before min_element, which returns the end iterator for an empty range;
    // dereferencing that is undefined behaviour.
    if (candidates.empty()) {
        // Has to stay a type with a row in the table, since callers of normalizeDSP() may look up
        // the result.
        return {64, 0};
    }
    // The table is not in numeric order, so the first candidate will not do: for MSB 1 the first
    // row is Basic Hall with 277, but the lowest is Hall 1 with 256. The candidates share one MSB,
    // so the lowest code is also the lowest LSB.
    const auto lowest = std::min_element(candidates.begin(), candidates.end(),
                                         [](const auto* a, const auto* b) { return a->type < b->type; });
    // Undoes the packing of row(): 25088 gives 98 and remainder 0. The iterator points at a
    // pointer, hence the double dereference.
    return {((*lowest)->type / 256) % 256, (*lowest)->type % 256};
}

// Overwrites the two value bytes in place and leaves the rest of the event alone, the parameter
// number included. The event needs at least 13 elements, because the index operator does not
// check; dspVariationFast() meets this by passing a copy of the 14-element template.
void setValue(std::vector<int>& event, std::uint16_t value)
{
    // The binding takes the two parts by position, not by name, so swapping the names would swap
    // the bytes in the event.
    const auto [high, low] = QVZ::splitParameterValue(value);
    event[valueHighByte] = high;
    event[valueLowByte] = low;
}

} // namespace

// The span refers to the static table itself: nothing is copied, and it stays valid for the whole
// run. Rows are grouped by category and not sorted by type, so a binary search by type would not
// work on it.
std::span<const EST_S_TYPE_TBL> effectTypeTable()
{
    return est_stEffTbl;
}

// A type with a row comes back unchanged, so normalising twice gives the same as normalising once.
// (98, 19) stays as it is, (98, 50) becomes (98, 0), and (50, 0) becomes (64, 0).
EffectType normalizeDSP(const EffectType& type)
{
    // A hit costs one scan of the table and a miss a second, complete one in searchMSB().
    return search(type) != nullptr ? type : searchMSB(type);
}

// Turns each filled slot of the type's row into one event. Atmosphere Hall, (1, 23), gives three,
// with parameter bytes 0, 4 and 14 for the values 31, 43 and 70. An empty list and the neutral
// event mean different things: Through and No Effect have a row without settings and give no event
// at all, while a type without a row gives exactly one. A caller therefore cannot count on a first
// event.
SmfEventList dspVariationFast(const EffectType& type)
{
    SmfEventList events;
    // There is no fallback to the MSB here. Passed in directly, (98, 50) gives the neutral event;
    // passed through normalizeDSP() first, it becomes (98, 0) and gives the two events of V
    // Distortion Hard.
    const EST_S_TYPE_TBL* row = search(type);
    if (row == nullptr) {
        // The template goes out unaltered, with 0 as parameter byte and in both value bytes.
        events.push_back(noneSmfSysEx);
        // Leaving here keeps the loop below from dereferencing a null row.
        return events;
    }
    // The count says how many slots are in use; the limit of 3 is the size of the arrays and keeps
    // the index inside them whatever the count holds.
    for (std::size_t slot = 0; slot < row->paramCount && slot < 3; ++slot) {
        // Number 0 marks an empty slot. Without this test the subtraction below would put -1 into
        // the event. Only the number is tested: a setting whose value is 0, like the one of Room
        // 5, is still sent.
        if (row->paramNo[slot] == 0) {
            continue;
        }
        // A fresh copy for each slot, so that the shared template stays neutral for later calls
        // and no bytes of one setting carry over into the next.
        std::vector<int> event = noneSmfSysEx;
        // Stored number 12 goes out as byte 11. The 8-bit number is promoted to int before the
        // subtraction, so nothing wraps around.
        event[paramByte] = row->paramNo[slot] - 1;
        setValue(event, row->paramValue[slot]);
        // The event is not read again after this, and the next pass builds its own, so its buffer
        // can be handed over instead of copied.
        events.push_back(std::move(event));
    }
    return events;
}

} // namespace Instrument::ModelSpec::ZRD_QK16
