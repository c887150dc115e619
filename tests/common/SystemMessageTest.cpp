#include "common/SystemMessage.h"

#include <cerrno>
#include <system_error>

#include <gtest/gtest.h>

// ctest runs these in the C locale with the test locales on LOCPATH: the user has asked for no
// language, the system has a Russian locale, and the messages come from it.

TEST(SystemMessage, IsRussianWhereTheSystemHasARussianLocale) {
    EXPECT_EQ(systemMessage(ENOENT), "Нет такого файла или каталога");
    EXPECT_EQ(systemMessage(EACCES), "Отказано в доступе");
}

TEST(SystemMessage, ASystemErrorOfItsCategorySaysWhatFailedInTheSameWords) {
    const std::system_error error(EINVAL, systemMessageCategory(), "ЦП 7 недоступен");
    EXPECT_STREQ(error.what(), "ЦП 7 недоступен: Недопустимый аргумент");
    // Code that tests for an errno keeps working.
    EXPECT_EQ(error.code(), std::errc::invalid_argument);
    EXPECT_NE(error.code(), std::errc::permission_denied);
}
