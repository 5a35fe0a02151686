/*
 * Pins down, character by character, the texts a crash leaves behind: the build number, the hint
 * about a graphics library that did not load, stack frames, the two report layouts and the dump's
 * file name. Most tests run a table of inputs against exact results, with null and empty inputs
 * among them. The functions that fill a caller's buffer are also given one that is too small, and
 * must cut the text and still end it with a zero.
 */
#include "CrashTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(CrashTexts, BuildNumberComesFromTheRevisionText)
{
    // The number is read only after the "$Rev: " keyword, so a bare "2183" gives 0, as do a
    // missing number and null. At most five digits are taken: 12345678 becomes 12345.
    const struct
    {
        const char* szRevision;
        int number;
    } CASES[] = {{"$Rev: 2183 $", 2183}, {"$Rev: 7 $", 7}, {"$Rev: 12345678 $", 12345},
                 {"$Rev: $", 0},         {"2183", 0},      {nullptr, 0}};
    for (const auto& c : CASES)
        EXPECT_EQ(OE::ReadRevisionNumber(c.szRevision), c.number) << (c.szRevision ? c.szRevision : "(null)");
    EXPECT_EQ(OE::CrashBuildNumber(), 2183);
}

TEST(CrashTexts, OnlyTheGraphicsLibrariesHaveAMessage)
{
    const std::string d3d9 = "Error loading oeGraphicsD3D9.dll, please install the latest Direct X runtime";
    const std::string d3d11 = "Error loading oeGraphicsD3D11.dll, please install the latest Direct X runtime";
    // The names are matched with case and extension, anywhere in the text. When both libraries are
    // named, the D3D9 message wins even if D3D11 comes first.
    const struct
    {
        const char* szText;
        const std::string* pMessage;
    } CASES[] = {{"Windows error loading [oeGraphicsD3D9.dll]", &d3d9},
                 {"[oeSound.dll], [oeGraphicsD3D11.dll] and [oeInput.dll] failed", &d3d11},
                 {"oeGraphicsD3D11.dll and oeGraphicsD3D9.dll", &d3d9},
                 {"Windows error loading [oegraphicsd3d9.dll]", nullptr},
                 {"Windows error loading [oeGraphicsD3D9.so]", nullptr},
                 {"", nullptr},
                 {nullptr, nullptr}};
    for (const auto& c : CASES)
    {
        const char* szMessage = OE::MissingGraphicsLibraryMessage(c.szText);
        if (c.pMessage)
            EXPECT_EQ(szMessage ? std::string(szMessage) : std::string("(null)"), *c.pMessage) << c.szText;
        else
            EXPECT_EQ(szMessage, nullptr) << (c.szText ? c.szText : "(null)");
    }
}

TEST(CrashTexts, FramesShowWhatIsKnownOfThem)
{
    const struct
    {
        OE::STACK_TEXT_FRAME frame;
        const char* szLine;
    } CASES[] = {
        {{"OE::CScene::update", "C:\\src\\CScene.cpp", 120, 0x1234abcd, "Oriel"},
         "OE::CScene::update()  (File C:\\src\\CScene.cpp, Line 120, PC 1234abcd, Module Oriel)\r\n"},
        {{nullptr, nullptr, 0, 0x42, nullptr}, "<Unknown>  (File ??, Line ??, PC 00000042, Module ]\r\n"},
        {{"", "", 7, 0x42, ""}, "<Unknown>  (File ??, Line ??, PC 00000042, Module ]\r\n"},
        // The low 32 bits of a 64-bit address, as the 32-bit target shows them.
        {{"main", nullptr, 0, uintptr_t(0x7fffdeadbeefull & UINTPTR_MAX), "Kitehawk"},
         "main()  (File ??, Line ??, PC deadbeef, Module Kitehawk)\r\n"},
    };
    for (const auto& c : CASES)
    {
        char szText[256] = "";
        OE::AppendStackTextFrame(szText, sizeof szText, c.frame);
        EXPECT_STREQ(szText, c.szLine);
    }

    // Appended after what is there, and cut at the buffer's end.
    char szShort[24] = "0123456789";
    // The buffer of 24 holds 23 characters and the zero: the 10 digits already there and the first
    // 13 of the frame. A second append finds no room and changes nothing.
    OE::AppendStackTextFrame(szShort, sizeof szShort, CASES[0].frame);
    EXPECT_STREQ(szShort, "0123456789OE::CScene::u");
    OE::AppendStackTextFrame(szShort, sizeof szShort, CASES[0].frame);
    EXPECT_STREQ(szShort, "0123456789OE::CScene::u");
}

TEST(CrashTexts, ReportsHoldTheNativeStackOrTheTraceStack)
{
    char szText[512];
    // The native stack takes precedence: when it is given, the trace stack is left out of the
    // report. Only without it does the trace stack appear, in its own block.
    OE::FormatCriticalReport(szText, sizeof szText, "bad", "main()  (File ??", "A->\r\nB");
    EXPECT_STREQ(szText, "bad\n\nmain()  (File ??");
    OE::FormatCriticalReport(szText, sizeof szText, "bad", nullptr, "A->\r\nB");
    EXPECT_STREQ(szText, "bad\n\nOriel Studio: Critical Error\n\nStack Trace\n{\nA->\r\nB\n}");
    // Null texts count as empty, so the report starts with its two line breaks; with "Oriel" they
    // make the 7 characters that fit in 8 bytes.
    OE::FormatCriticalReport(szText, 8, nullptr, nullptr, nullptr);
    EXPECT_STREQ(szText, "\n\nOriel");

    OE::FormatCrashText(szText, sizeof szText, "A->\r\nB", "main()  ");
    EXPECT_STREQ(szText, "Error in:\r\n[A->\r\nB]\r\n[main()  ]");
    OE::FormatCrashText(szText, sizeof szText, "A", nullptr);
    EXPECT_STREQ(szText, "Error in:\r\n[A]");
    OE::FormatCrashText(szText, 6, "A", nullptr);
    EXPECT_STREQ(szText, "Error");
}

TEST(CrashTexts, DumpIsNamedAfterTheBuildTheTimeTheProcessAndTheThread)
{
    // From the time come month, day, hour, minute and second, each padded to two digits, so this
    // one reads 0303-140509. The year and the last field, 250, are not part of the name. The
    // folder is put in front as it stands, without a separator being added.
    const OE::Platform::LOCAL_TIME crash = {2024, 3, 3, 14, 5, 9, 250};
    EXPECT_EQ(OE::FormatDumpPath("C:\\Games\\Sky\\env/dump/", crash, 4242, 77),
              "C:\\Games\\Sky\\env/dump/OrielRuntime-b2183-0303-140509-4242-77.dmp");
    const OE::Platform::LOCAL_TIME late = {2024, 12, 31, 23, 59, 58, 0};
    EXPECT_EQ(OE::FormatDumpPath(nullptr, late, 1, 2), "OrielRuntime-b2183-1231-235958-1-2.dmp");
    // A long folder is kept whole, never cut into another file's name.
    const std::string folder(400, 'd');
    EXPECT_EQ(OE::FormatDumpPath((folder + "/").c_str(), crash, 1, 2), folder + "/OrielRuntime-b2183-0303-140509-1-2.dmp");
}
}
