// The verdicts on the data and address lines for faults the emulated board does not offer:
// two data lines shorted, an address line stuck, and reads no single fault explains.
#include <gtest/gtest.h>

#include <string>

#include "selftest/Wiring.h"

namespace {

using namespace selftest;

TEST(DataVerdict, TwoShortedLinesReadAlikeAndAreNamedTogether) {
    // D2 and D5 tied: each reads the AND of what the two were given.
    std::array<std::array<std::uint8_t, kDataPatterns>, kDataRegisters> back{};
    for (auto& reg : back) {
        for (unsigned p = 0; p < kDataPatterns; ++p) {
            const std::uint8_t v = kDataPatternList[p];
            const bool both = (v & 0x04) && (v & 0x20);
            reg[p] = static_cast<std::uint8_t>((v & ~0x24) | (both ? 0x24 : 0));
        }
    }
    const DataVerdict v = judgeData(back);
    EXPECT_EQ(v.faulty(), 0x24);
    char text[200];
    describeData(v, text, sizeof text);
    EXPECT_STREQ(text, "D2 (pin 18) and D5 (pin 21) shorted together");
}

TEST(DataVerdict, OneRegisterWrongIsNotADataLine) {
    std::array<std::array<std::uint8_t, kDataPatterns>, kDataRegisters> back{};
    for (auto& reg : back) reg = kDataPatternList;
    back[1].fill(0x00);  // T1LL reached somewhere else
    const DataVerdict v = judgeData(back);
    EXPECT_TRUE(v.pass());
    EXPECT_EQ(v.registersWrong, 0x02);
}

// What the reads give with A2 stuck high (worked out by hand from the VIA's datasheet):
// DDRB lands on T1LL and DDRA on T1LH, ACR on ORA (which gives whatever is on port A).
TEST(AddressVerdict, AStuckLineIsNamed) {
    std::array<std::uint8_t, kAddressOps> values{};
    const std::uint8_t reads[][2] = {{8, 0x5A}, {9, 0x03}, {10, 0x5A}, {11, 0x03}, {12, 0x37},
                                     {13, 0xCC}, {14, 0x92}, {16, 0xA5}, {18, 0x00}};
    for (const auto& r : reads) values[r[0]] = r[1];
    const AddressVerdict v = judgeAddress(values, 0xFF);
    EXPECT_FALSE(v.pass);
    char text[200];
    describeAddress(v, text, sizeof text);
    EXPECT_STREQ(text, "A2 (pin 9) stuck high");
}

TEST(AddressVerdict, ReadsNoSingleFaultExplainsAreShownAsTheyCame) {
    std::array<std::uint8_t, kAddressOps> values{};
    values.fill(0x3C);
    const AddressVerdict v = judgeAddress(values, 0xFF);
    char text[300];
    describeAddress(v, text, sizeof text);
    EXPECT_EQ(std::string(text).rfind("DDRB read 0x3C, 0x9F expected: no single line explains it", 0), 0u) << text;
}

TEST(AddressVerdict, OnlyTheWorkingDataLinesAreCompared) {
    std::array<std::uint8_t, kAddressOps> values{};
    for (unsigned i = 0; i < kAddressOps; ++i) values[i] = static_cast<std::uint8_t>(kAddressSequence[i].value | 0x08);
    EXPECT_TRUE(judgeAddress(values, 0xF7).pass);
    EXPECT_FALSE(judgeAddress(values, 0xFF).pass);
}

}  // namespace
