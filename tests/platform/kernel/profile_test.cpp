// Profile strings: the original parsing rules on a fixture, writes that keep
// the rest of the file, and WIN.INI moved by a setting.
#include "win.h"
#include "plat/kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kFixture = std::string(VJ_TEST_DATA) + "/kernel/profile-quoted.ini";

std::string Get(const char* section, const char* key, const char* def, const std::string& file) {
    char buf[256];
    GetPrivateProfileString(section, key, def, buf, sizeof buf, file.c_str());
    return buf;
}

TEST(Profile, ReadsAsTheOriginalParsed) {
    struct Case { const char* section; const char* key; std::string value; };
    const Case cases[] = {
        {"windows", "DEVICE", "PDF Printer,pdf,FILE:"},   // first section of the name wins
        {"Windows", "spaced key", "spaced value"},
        {"Windows", "quoted", "  kept  "},
        {"Windows", "single", "x"},
        {"Windows", "empty", ""},
        {"Windows", "no equals sign here", "dflt"},
        {"Windows", "missing", "dflt"},
        {"Missing", "device", "dflt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Get(c.section, c.key, "dflt", kFixture), c.value);
    }
    EXPECT_EQ(GetPrivateProfileInt("numbers", "ten", 7, kFixture.c_str()), 10u);
    EXPECT_EQ((int)GetPrivateProfileInt("numbers", "negative", 7, kFixture.c_str()), -5);
    EXPECT_EQ(GetPrivateProfileInt("numbers", "word", 7, kFixture.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileInt("numbers", "lead", 7, kFixture.c_str()), 42u);
    EXPECT_EQ(GetPrivateProfileInt("numbers", "none", 7, kFixture.c_str()), 7u);

    // A null key lists the keys, each ended by NUL, the list by another.
    char list[64];
    int n = GetPrivateProfileString("Numbers", nullptr, "", list, sizeof list, kFixture.c_str());
    EXPECT_EQ(std::string(list, (size_t)n), std::string("ten\0negative\0word\0lead\0", 23));
    EXPECT_EQ(list[n], 0);
    n = GetPrivateProfileString("Numbers", nullptr, "", list, 8, kFixture.c_str());
    EXPECT_EQ(n, 6);   // cut short: size - 2
    // A value longer than the buffer is cut to size - 1.
    n = GetPrivateProfileString("windows", "device", "", list, 4, kFixture.c_str());
    EXPECT_EQ(n, 3);
    EXPECT_STREQ(list, "PDF");
}

class ProfileFile : public testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/vjprofXXXXXX";
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        file = dir + "/test.ini";
        std::ifstream in(kFixture, std::ios::binary);
        std::ofstream(file, std::ios::binary) << in.rdbuf();
    }
    void TearDown() override {
        plat::SetWinIniPath("");
        ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
    }
    std::string Contents(const std::string& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string dir, file;
};

TEST_F(ProfileFile, WritesReplaceAddAndRemove) {
    ASSERT_TRUE(WritePrivateProfileString("WINDOWS", "Quoted", "new", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("numbers", "eleven", "11", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("Numbers", "word", nullptr, file.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("Fresh", "a", "1", file.c_str()));
    EXPECT_EQ(Get("windows", "quoted", "", file), "new");
    EXPECT_EQ(Get("numbers", "eleven", "", file), "11");
    EXPECT_EQ(Get("numbers", "word", "gone", file), "gone");
    EXPECT_EQ(Get("fresh", "A", "", file), "1");
    std::string text = Contents(file);
    EXPECT_NE(text.find("; a profile as people write them\r\n"), std::string::npos);   // kept
    EXPECT_NE(text.find("lead=42abc\r\neleven=11\r\n\r\n[windows]"), std::string::npos);
    EXPECT_NE(text.find("\r\n\r\n[Fresh]\r\na=1\r\n"), std::string::npos);

    ASSERT_TRUE(WritePrivateProfileString("Numbers", nullptr, nullptr, file.c_str()));
    EXPECT_EQ(Get("numbers", "ten", "gone", file), "gone");
    EXPECT_EQ(Get("Windows", "device", "", file), "PDF Printer,pdf,FILE:");
}

// A FIFO or a device named as the file reads as an empty file, at once (the
// alarm ends a test that would wait in open() or read for ever).
TEST_F(ProfileFile, WhatIsNotARegularFileReadsAsEmpty) {
    std::string fifo = dir + "/fifo.ini";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    alarm(20);
    for (const std::string& name : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Get("windows", "device", "none", name), "none");
    }
    alarm(0);
}

// Another user's link planted at the temporary name, and a file left there
// by a write that died, neither take the write: the link's target keeps its
// bytes, the INI file stays a regular file with its permissions and the new
// text, and nothing is left beside it.
TEST_F(ProfileFile, WriteGoesPastWhatHoldsTheTemporaryName) {
    const std::string victim = dir + "/victim.txt", temp = file + ".vjtmp";
    std::ofstream(victim, std::ios::binary) << "someone else's\n";
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    ASSERT_EQ(symlink(victim.c_str(), temp.c_str()), 0);
    if (geteuid() == 0) ASSERT_EQ(lchown(temp.c_str(), 65534, 65534), 0);
    std::ofstream(temp + "1", std::ios::binary) << "left behind\n";
    const std::string before = Contents(file);
    ASSERT_TRUE(WritePrivateProfileString("Fresh", "a", "1", file.c_str()));
    EXPECT_EQ(Contents(victim), "someone else's\n");
    struct stat st;
    ASSERT_EQ(lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Contents(file), before + "\r\n[Fresh]\r\na=1\r\n");
    ASSERT_EQ(lstat(temp.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Contents(temp + "1"), "left behind\n");
    EXPECT_NE(lstat((temp + "2").c_str(), &st), 0);
}

TEST_F(ProfileFile, WinIniFollowsTheSettingAndIsMadeOnFirstWrite) {
    std::string ini = dir + "/config/vj/win.ini";
    plat::SetWinIniPath(ini.c_str());
    EXPECT_EQ(std::string(plat::WinIniPath()), ini);
    char buf[64];
    // Without an entry of the user's own, device= names the layer's
    // default printer ("name,driver,port").
    GetProfileString("windows", "device", ",,,", buf, sizeof buf);
    EXPECT_EQ(std::count(buf, buf + std::strlen(buf), ','), 2) << buf;
    EXPECT_NE(buf[0], ',');
    ASSERT_TRUE(WriteProfileString("windows", "device", "P,drv,LPT1:"));
    GetProfileString("Windows", "Device", ",,,", buf, sizeof buf);
    EXPECT_STREQ(buf, "P,drv,LPT1:");
    EXPECT_EQ(Contents(ini), "[windows]\r\ndevice=P,drv,LPT1:\r\n");
    // A file named without a directory lives beside WIN.INI.
    ASSERT_TRUE(WritePrivateProfileString("s", "k", "v", "VMACPROF.INI"));
    EXPECT_EQ(Contents(dir + "/config/vj/VMACPROF.INI"), "[s]\r\nk=v\r\n");
    EXPECT_EQ(Get("S", "K", "", "vmacprof.ini"), "v");
}

}  // namespace
