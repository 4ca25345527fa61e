#include "foundation/file_stream.h"

#include "foundation/log.h"
#include "foundation/registry.h"
#include "foundation/text.h"
#include "platform/device/special_folders.h"
#include "tests/support/device_log.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <fstream>
#include <iterator>
#include <optional>

namespace {

using testing_support::TempDevice;

std::string host_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void put_host_bytes(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// A fresh device with the folders a new handheld has.
struct Device : TempDevice {
    Device() { ce::create_device_folders(); }
};

class FileStreamTest : public testing::Test {
protected:
    Device device;
};

TEST_F(FileStreamTest, OpenModesOnExistingAndMissingFiles) {
    const struct {
        int mode;
        bool existing;
        bool opens;
        std::uint32_t position;
        std::string after_write;  // file content after writing "XY" (empty: not written)
    } rows[] = {
        {FileStream::mode_read, true, true, 0, ""},
        {FileStream::mode_read, false, false, 0, ""},
        {FileStream::mode_create, true, true, 0, "XY"},
        {FileStream::mode_create, false, true, 0, "XY"},
        {FileStream::mode_append, true, true, 5, "abcdeXY"},
        {FileStream::mode_append, false, true, 0, "XY"},
        {FileStream::mode_read_write, true, true, 0, "XYcde"},
        {FileStream::mode_read_write, false, true, 0, "XY"},
        {7, false, true, 0, "XY"},  // any other value reads and writes
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << row.mode << (row.existing ? " existing" : " missing"));
        auto host = device.host("Temp/f.bin");
        std::filesystem::remove(host);
        if (row.existing) put_host_bytes(host, "abcde");
        {
            FileStream file(u"/Temp/f.bin", row.mode);
            ASSERT_EQ(file.is_open(), row.opens);
            EXPECT_EQ(file.tell(), row.position);
            if (!row.after_write.empty()) {
                EXPECT_EQ(file.write("XY", 2), 2);
            }
        }
        if (!row.after_write.empty()) {
            EXPECT_EQ(host_bytes(host), row.after_write);
        }
        if (!row.opens) {
            EXPECT_FALSE(std::filesystem::exists(host));
        }
    }
}

TEST_F(FileStreamTest, ClosedStreamDoesNothing) {
    FileStream missing(u"\\Temp\\none.bin", FileStream::mode_read);
    char buffer[4];
    EXPECT_FALSE(missing.is_open());
    EXPECT_EQ(missing.size(), 0u);
    EXPECT_EQ(missing.read(buffer, 4), 0);
    EXPECT_EQ(missing.write("ab", 2), 0);
    EXPECT_EQ(missing.skip(3), 0);
    EXPECT_FALSE(missing.seek(0));
    EXPECT_FALSE(missing.truncate(0));

    FileStream file(u"\\Temp\\a.bin", FileStream::mode_create);
    ASSERT_TRUE(file.is_open());
    file.close();
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(file.write("ab", 2), 0);
}

TEST_F(FileStreamTest, PositionsSkipTruncateAndFlush) {
    put_host_bytes(device.host("Temp/p.bin"), "0123456789");
    FileStream stream(u"/temp/P.BIN", FileStream::mode_read_write);  // names are found without regard to case
    ASSERT_TRUE(stream.is_open());
    EXPECT_EQ(stream.size(), 10u);
    EXPECT_EQ(stream.skip(4), 4);
    EXPECT_EQ(stream.tell(), 4u);
    EXPECT_EQ(stream.skip(-10), 0) << "before the start: nothing moves";
    EXPECT_EQ(stream.tell(), 4u);
    EXPECT_EQ(stream.skip(0), 0);
    EXPECT_EQ(stream.skip(-3), -3);
    char two[2];
    EXPECT_EQ(stream.read(two, 2), 2);
    EXPECT_EQ(std::string(two, 2), "12");
    EXPECT_TRUE(stream.seek(8));
    EXPECT_EQ(stream.read(two, 2), 2);
    EXPECT_EQ(stream.read(two, 2), 0) << "end of file";
    EXPECT_EQ(stream.read(two, 0), 0);
    EXPECT_TRUE(stream.truncate(6));
    EXPECT_EQ(stream.size(), 6u);
    EXPECT_EQ(stream.tell(), 6u);
    EXPECT_TRUE(stream.flush());
    EXPECT_EQ(host_bytes(device.host("Temp/p.bin")), "012345");
}

struct TextCase {
    const char* name;
    std::string bytes;
    std::uint32_t limit;
    std::u16string text;
    bool utf16;
};

class ReadText : public testing::TestWithParam<TextCase> {
protected:
    Device device;
};

TEST_P(ReadText, RecognisesTheByteOrderMarkOnlyOnEvenCounts) {
    const TextCase& c = GetParam();
    put_host_bytes(device.host("Temp/t.txt"), c.bytes);
    FileStream file(u"\\Temp\\t.txt", FileStream::mode_read);
    std::string narrow = "untouched";
    std::u16string wide = u"untouched";
    EXPECT_EQ(read_text_bytes(file, &narrow, &wide, c.limit), c.utf16);
    EXPECT_EQ(c.utf16 ? wide : narrow_to_wide(narrow), c.text);
    file.seek(0);
    EXPECT_EQ(read_text(file, c.limit), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadText,
                         testing::Values(TextCase{"Utf16", std::string("\xFF\xFE\x41\x00", 4), whole_stream, u"A",
                                                  true},
                                         TextCase{"Narrow", "ABC", whole_stream, u"ABC", false},
                                         TextCase{"OddCountWithMark", std::string("\xFF\xFE\x41", 3), whole_stream,
                                                  std::u16string{0xFF, 0xFE, 0x41}, false},
                                         TextCase{"BigEndianMarkIsNarrow", std::string("\xFE\xFF\x00\x41", 4),
                                                  whole_stream, std::u16string{0xFE, 0xFF, 0, 0x41}, false},
                                         TextCase{"MarkOnly", "\xFF\xFE", whole_stream, u"", true},
                                         TextCase{"Limit", "ABCDEF", 4, u"ABCD", false},
                                         TextCase{"LimitOdd", std::string("\xFF\xFE\x41\x00\x42\x00", 6), 3,
                                                  std::u16string{0xFF, 0xFE, 0x41}, false},
                                         TextCase{"Empty", "", whole_stream, u"", false},
                                         TextCase{"OneByte", "\xE9", whole_stream, std::u16string{0xE9}, false},
                                         TextCase{"Surrogates", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6),
                                                  whole_stream, std::u16string{0xD83D, 0xDE00}, true}),
                         [](const testing::TestParamInfo<TextCase>& row) { return row.param.name; });

TEST_F(FileStreamTest, ReadTextStartsAtThePosition) {
    put_host_bytes(device.host("Temp/t.txt"), "headBODY");
    FileStream file(u"\\Temp\\t.txt", FileStream::mode_read);
    file.seek(4);
    EXPECT_EQ(read_text(file), u"BODY");
    file.seek(20);
    EXPECT_EQ(read_text(file), u"") << "past the end";
}

TEST_F(FileStreamTest, NarrowTextOfUtf16GoesThroughTheCodePage) {
    put_host_bytes(device.host("Temp/n.txt"), std::string("\xFF\xFE\xE9\x00\xAC\x20\x16\x04", 8));
    FileStream file(u"\\Temp\\n.txt", FileStream::mode_read);
    EXPECT_EQ(read_narrow_text(file), "\xE9\x80?");
}

TEST_F(FileStreamTest, FileInfoSnapshot) {
    put_host_bytes(device.host("My Documents/rec.wav"), std::string(3000, 'x'));
    TimeStamp before = TimeStamp::from_value(TimeStamp::now().value() - 10 * 10000000ULL);
    FileInfo info(u"%my_documents%/REC.wav");
    ASSERT_TRUE(info.exists());
    EXPECT_FALSE(info.is_directory());
    EXPECT_EQ(info.size(), 3000u);
    EXPECT_EQ(info.path(), u"%my_documents%/REC.wav");
    EXPECT_GE(TimeStamp::compare(info.last_write_time(), before), 0);
    EXPECT_LE(TimeStamp::compare(info.creation_time(), TimeStamp::now()), 0);

    FileInfo folder(u"\\My Documents\\");
    EXPECT_TRUE(folder.is_directory());

    FileInfo missing(u"\\My Documents\\none.wav");
    EXPECT_FALSE(missing.exists());
    EXPECT_EQ(missing.attributes(), FileInfo::invalid_attributes);
    EXPECT_NE(missing.last_error(), 0u);
}

TEST_F(FileStreamTest, RenameNeverReplacesAnExistingFile) {
    put_host_bytes(device.host("My Documents/a.wav"), "A");
    put_host_bytes(device.host("My Documents/b.wav"), "B");
    FileInfo a(u"%my_documents%/a.wav");
    EXPECT_FALSE(a.rename_to(u"%my_documents%/b.wav"));
    EXPECT_NE(a.last_error(), 0u);
    EXPECT_EQ(host_bytes(device.host("My Documents/b.wav")), "B");
    EXPECT_EQ(host_bytes(device.host("My Documents/a.wav")), "A");

    std::filesystem::create_directories(device.host("Storage Card"));
    EXPECT_TRUE(a.rename_to(u"/Storage Card/a.wav"));
    EXPECT_EQ(host_bytes(device.host("Storage Card/a.wav")), "A");
    EXPECT_FALSE(std::filesystem::exists(device.host("My Documents/a.wav")));
}

TEST_F(FileStreamTest, SpaceOfTheVolume) {
    struct statvfs vfs {};
    ASSERT_EQ(::statvfs(device.root().c_str(), &vfs), 0);
    std::uint64_t total = static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    EXPECT_EQ(get_total_space(u"%my_documents%"), total);
    std::uint64_t free = get_free_space(u"/My Documents/");
    EXPECT_GT(free, 0u);
    EXPECT_LE(free, total);
    EXPECT_EQ(get_free_space(u"\\No Such Folder\\x"), 0u);
}

TEST_F(FileStreamTest, RemoveCreateAndExists) {
    put_host_bytes(device.host("Temp/gone.txt"), "x");
    EXPECT_TRUE(file_exists(u"\\Temp\\gone.txt"));
    EXPECT_FALSE(file_exists(u"%windows%")) << "placeholders are not expanded";
    EXPECT_TRUE(file_exists(u"\\Windows"));
    EXPECT_TRUE(remove_file(u"/Temp/gone.txt"));
    EXPECT_FALSE(remove_file(u"/Temp/gone.txt"));
    EXPECT_FALSE(file_exists(u"\\Temp\\gone.txt"));

    create_directory_path(u"%my_documents%/My Voxtrel/Calls/");
    EXPECT_TRUE(std::filesystem::is_directory(device.host("My Documents/My Voxtrel/Calls")));
    create_directory_path(u"%my_documents%/My Voxtrel/Calls");  // already there: harmless
    EXPECT_TRUE(std::filesystem::is_directory(device.host("My Documents/My Voxtrel/Calls")));
}

TEST_F(FileStreamTest, CreateDirectoriesLogsEveryLevel) {
    {
        testing_support::DeviceLog log_on;  // a fresh log file for this device
        ASSERT_TRUE(log_on.on());
        create_directory_path(u"%my_documents%/New/");
    }
    FileStream log(log_file_path(), FileStream::mode_read);
    EXPECT_EQ(read_text(log),
              u"CreateDirectoryW {} result=false\n"
              u"CreateDirectoryW {\\My Documents} result=false\n"
              u"CreateDirectoryW {\\My Documents\\New} result=true\n");
    EXPECT_TRUE(std::filesystem::is_directory(device.host("My Documents/New")));
}

}  // namespace
