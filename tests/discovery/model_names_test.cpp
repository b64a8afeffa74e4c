#include "discovery/model_names.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace models;

TEST(ModelNames, FamiliesAndSubModelsOfDeviceTypes) {
    struct Case {
        const char* type;
        const char* family;
        int sub_model;
        bool encoder, digital_io, mixed_io;
    } cases[] = {
        {"VOR_K40_MBTCP", "VOR_K", 1, false, false, false},
        {"VOR_L112_PN", "VOR_L", 2, false, false, false},
        {"VORZ_05_PN", "VORZ", 3, false, false, false},
        {"PELIK_RUNAR_PN", "PELIK_RUNAR", 0, true, false, false},
        {"TALOS_GRA_ONE_MBTCP", "TALOS_GRA_ONE", 0, false, true, false},
        {"TALOS_MIV_ONE", "TALOS_MIV_ONE", 0, false, false, true},
        // Only a prefix counts: any other characters may follow.
        {"TALOS_MIV_ONExyz-9", "TALOS_MIV_ONE", 0, false, false, true},
        {"TALOS_GRA_TWO_PN", "TALOS_GRA_TWO", 0, false, false, false},
        {"TALOS_MIV_SIX_PN", "TALOS_MIV_SIX", 0, false, false, false},
        {"VOR", "", 0, false, false, false},
        {"vor_k40_pn", "", 0, false, false, false},
        {"", "", 0, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(FindModelFamily(c.type), c.family);
        EXPECT_EQ(GetMotorDriverSubModel(c.type), c.sub_model);
        EXPECT_EQ(IsEncoderModel(c.type), c.encoder);
        EXPECT_EQ(IsDigitalIoModel(c.type), c.digital_io);
        EXPECT_EQ(IsMixedIoModel(c.type), c.mixed_io);
    }
}

TEST(ModelNames, SupportDependsOnFamilyAndFirmware) {
    struct Case {
        const char* type;
        const char* firmware;
        bool supported;
    } cases[] = {
        {"VOR_K40_PN", "1.0.2", true},
        // Each number is tested on its own: a minor number above 0 fails
        // whatever the major number is.
        {"VOR_K40_PN", "0.9.0", false},
        {"VOR_K40_PN", "0.0.9", true},
        {"VOR_K40_PN", "1.1.0", false},
        {"VOR_K40_PN", "2.0.0", false},
        {"VOR_K40_PN", "", true},
        {"VOR_K40_PN", "abc", true},
        {"VOR_K40_PN", "1", true},
        {"VOR_K40_PN", "1.x.9", true},
        {"VOR_K40_PN", " 1. 0", true},
        {"VOR_K40_PN", "-3.-1.0", true},
        {"VOR_K40_PN", "99999999999999999999.0.0", false},
        {"VOR_K40_PN", "1.99999999999999999999", false},
        {"PELIK_RUNAR_PN", "1.0.0", true},
        {"TALOS_GRA_ONE_PN", "1.0.7", true},
        {"TALOS_MIV_ONE_PN", "0.0.0", true},
        {"TALOS_GRA_TWO_PN", "1.0.0", false},
        {"UNKNOWN", "1.0.0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.firmware);
        EXPECT_EQ(IsDeviceSupported(c.type, c.firmware), c.supported);
    }
}

TEST(ModelNames, VersionsCompareNumberByNumberWithMissingNumbersAsZero) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"2.0.0", "2.0.0", true},     {"2.0", "2.0.0", true},    {"2", "2.0.0.0", true},    {"02.0.0", "2.0.0", true},
        {" 2.0.0", "2.0.0", true},    {"2.0.0", "2.0.1", false}, {"1.3.0", "2.0.0", false}, {"2.0.0.1", "2.0.0", false},
        {"2.0.0-rc1", "2.0.0", true}, {"", "0.0.0", true},       {"", "2.0.0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(SameFirmwareVersion(c.a, c.b), c.same);
        EXPECT_EQ(SameFirmwareVersion(c.b, c.a), c.same);
    }
}

TEST(ModelNames, AllNamesAreThirtyFourSortedWithMbtcpBeforePn) {
    const auto& names = GetAllModelNames();
    ASSERT_EQ(names.size(), 34u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(names.front(), "PELIK_RUNAR_MBTCP");
    EXPECT_EQ(names[1], "PELIK_RUNAR_PN");
    EXPECT_TRUE(IsKnownModelName("VORZ_07_MBTCP"));
    EXPECT_TRUE(IsKnownModelName("VOR_L112_PN"));
    EXPECT_FALSE(IsKnownModelName("VOR_K"));
    EXPECT_EQ(&names, &GetAllModelNames());
}

TEST(ModelNames, ExpansionOrderAndFallback) {
    EXPECT_EQ(ExpandModelName("VOR_K"), (std::vector<std::string>{"VOR_K40_PN", "VOR_K40_MBTCP", "VOR_K50_PN",
                                                                  "VOR_K50_MBTCP", "VOR_K60_PN", "VOR_K60_MBTCP"}));
    EXPECT_EQ(ExpandModelName("VORZ").front(), "VORZ_03_PN");
    EXPECT_EQ(ExpandModelName("TALOS_GRA_ONE"), (std::vector<std::string>{"TALOS_GRA_ONE_PN", "TALOS_GRA_ONE_MBTCP"}));
    EXPECT_EQ(ExpandModelName("OTHER"), (std::vector<std::string>{"OTHER-a", "OTHER-b"}));
    EXPECT_EQ(SplitOptionList(""), std::vector<std::string>{});
    EXPECT_EQ(SplitOptionList("a||b"), (std::vector<std::string>{"a", "", "b"}));
}
