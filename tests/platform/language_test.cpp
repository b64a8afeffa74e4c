#include "platform/language.h"

#include <gtest/gtest.h>

// The language index of the language file, the combo and a window's record:
// 1 is English, any other value Chinese.
TEST(Language, IndexOneIsEnglishAnyOtherValueChinese) {
    EXPECT_EQ(LanguageFromIndex(1), Language::English);
    for (const int index : {0, 2, 3, 7, -1}) EXPECT_EQ(LanguageFromIndex(index), Language::Chinese) << index;
    EXPECT_EQ(LanguageIndexOf(Language::Chinese), 0);
    EXPECT_EQ(LanguageIndexOf(Language::English), 1);
}

TEST(Language, PickTakesTheTextOfTheLanguage) {
    EXPECT_STREQ(Pick(Language::English, "Connected", "已连接"), "Connected");
    EXPECT_STREQ(Pick(Language::Chinese, "Connected", "已连接"), "已连接");
}
