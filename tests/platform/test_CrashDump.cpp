/*
 * Fills a fault record by hand, writes it as a dump over an existing file and reads the file back.
 * On Windows only the dump's signature is checked; elsewhere the text is compared line by line
 * with the record's fields, so a change to the text format has to be made here too.
 */
#include "oePlatform/CrashDump.h"

#include "ScratchFolder.h"

#include <cstring>

namespace
{
class PlatformCrashDump : public ScratchFolder
{
};

TEST_F(PlatformCrashDump, WritesTheDumpAndReplacesAnOldOne)
{
    OE::Platform::FAULT_RECORD fault;
    std::memset(&fault, 0, sizeof fault);
    fault.code = 11;
    fault.subCode = 1;
    fault.address = 0x10;
    fault.bHasAddress = true;
    fault.pc = 0x1234;
    fault.threadId = 77;
    fault.registers[0] = {"rip", 0x1234};
    fault.numRegisters = 1;
    fault.frames[0] = 0x1234;
    fault.frames[1] = 0x5678;
    fault.numFrames = 2;
    // Modules as taken at the fault: one of them gone since.
    static const char NAMES[] = "\0/opt/game/bin/oeGone.so";
    // Names lie one after another, each ended by a null. Offset 0 is the empty name, which the
    // dump prints as "(program)", and offset 1 starts the path.
    std::memcpy(fault.moduleNames, NAMES, sizeof NAMES);
    fault.modules[0] = {0x1000, 0};
    fault.modules[1] = {0x7000, 1};
    fault.numModules = 2;
    // The old content starts with x, so a dump that was never written fails the checks of the
    // file's start.
    writeFile("a.dmp", std::string(100000, 'x'));
    ASSERT_TRUE(OE::Platform::WriteCrashDump(path("a.dmp").c_str(), fault));
    const std::string dump = readFile("a.dmp");
#if defined(_WIN32)
    EXPECT_EQ(dump.compare(0, 4, "MDMP"), 0);
#else
    EXPECT_EQ(dump.rfind("Oriel crash dump 1\nsignal 11 code 1\naddress 0x0000000000000010\nthread 77\n"
                         "register rip 0x0000000000001234\nframe 0 0x0000000000001234\nframe 1 0x0000000000005678\n"
                         "module 0x0000000000001000 (program)\nmodule 0x0000000000007000 /opt/game/bin/oeGone.so\n",
                         0),
              0u)
        << dump;
    // Nothing but the record: the modules loaded now are not the fault's.
    EXPECT_EQ(dump.find("libc.so"), std::string::npos) << dump;

    // A signal sent by a process names no address.
    fault.bHasAddress = false;
    ASSERT_TRUE(OE::Platform::WriteCrashDump(path("a.dmp").c_str(), fault));
    EXPECT_EQ(readFile("a.dmp").rfind("Oriel crash dump 1\nsignal 11 code 1\nthread 77\n", 0), 0u) << readFile("a.dmp");
#endif
    // The dump's folder must exist already; the writer doesn't create it.
    EXPECT_FALSE(OE::Platform::WriteCrashDump(path("missing\\a.dmp").c_str(), fault));
}
}
