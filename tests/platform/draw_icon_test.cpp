// DrawIconEx with the shell's small icons, as a check-list cell draws them.
#include "platform/gdi/icon.h"
#include "platform/shell/file_info.h"
#include "tests/platform/gdi_test_support.h"

#include <filesystem>
#include <fstream>

namespace {

constexpr ce::COLORREF magenta = ce::RGB(255, 0, 255);

class DrawIcon : public gdi_testing::GdiTest {
protected:
    DrawIcon() {
        std::filesystem::create_directories(device_.host("Windows"));
        for (const char* f : {"Windows/a.txt", "Windows/one.exe", "Windows/two.exe"})
            std::ofstream(device_.host(f)) << "x";
    }
    static ce::HICON icon_of(const char16_t* path) {
        ce::SHFILEINFO info{};
        EXPECT_NE(ce::SHGetFileInfo(path, 0, &info, sizeof info, 0x4101), 0u);
        return info.hIcon;
    }
};

TEST_F(DrawIcon, OwnSizeShapeOverWhatWasThere) {
    const struct {
        const char16_t* path;
        ce::COLORREF has;  // a colour of its picture
    } cases[] = {{u"\\Windows", ce::RGB(248, 208, 72)},
                 {u"\\Windows\\a.txt", ce::RGB(255, 255, 255)},
                 {u"\\Windows\\one.exe", ce::RGB(200, 200, 200)}};
    for (const auto& c : cases) {
        gdi_testing::Canvas canvas(40, 40, magenta);
        ASSERT_TRUE(ce::DrawIconEx(canvas.dc(), 5, 7, icon_of(c.path), 0, 0, 0, nullptr, ce::DI_NORMAL));
        const ce::RECT box = canvas.ink_box(magenta);
        EXPECT_GE(box.left, 5);
        EXPECT_GE(box.top, 7);
        EXPECT_LE(box.right, 21);
        EXPECT_LE(box.bottom, 23);
        EXPECT_GE(box.right - box.left, 12);  // a real picture, not a dot
        int with_colour = 0, left_alone = 0;
        for (int y = 7; y < 23; ++y)
            for (int x = 5; x < 21; ++x) {
                with_colour += canvas.at(x, y) == c.has;
                left_alone += canvas.at(x, y) == magenta;
            }
        EXPECT_GT(with_colour, 10);
        EXPECT_GT(left_alone, 0);  // the corners show what was below
    }
}

TEST_F(DrawIcon, SizesMasksAndBadHandles) {
    const ce::HICON folder = icon_of(u"\\Windows");
    {
        gdi_testing::Canvas canvas(40, 40, magenta);
        ASSERT_TRUE(ce::DrawIconEx(canvas.dc(), 0, 0, folder, 32, 24, 0, nullptr, ce::DI_NORMAL));
        const ce::RECT box = canvas.ink_box(magenta);
        EXPECT_LE(box.right, 32);
        EXPECT_LE(box.bottom, 24);
        EXPECT_GE(box.right, 28);
    }
    {
        gdi_testing::Canvas canvas(40, 40, magenta);
        ASSERT_TRUE(ce::DrawIconEx(canvas.dc(), 0, 0, folder, 0, 0, 0, nullptr, ce::DI_MASK));
        // The mask fills its whole square: black shape on white.
        EXPECT_EQ(canvas.ink_box(magenta).right, 16);
        EXPECT_EQ(canvas.at(0, 0), ce::RGB(255, 255, 255));
        EXPECT_EQ(canvas.at(8, 8), ce::RGB(0, 0, 0));
    }
    // Two programs get different icons; each keeps its own.
    EXPECT_NE(ce::shell::icon_index_of(icon_of(u"\\Windows\\one.exe")),
              ce::shell::icon_index_of(icon_of(u"\\Windows\\two.exe")));
    gdi_testing::Canvas canvas(40, 40, magenta);
    int not_an_icon = 0;
    EXPECT_FALSE(
        ce::DrawIconEx(canvas.dc(), 0, 0, reinterpret_cast<ce::HICON>(&not_an_icon), 0, 0, 0, nullptr, ce::DI_NORMAL));
    EXPECT_FALSE(ce::DrawIconEx(nullptr, 0, 0, folder, 0, 0, 0, nullptr, ce::DI_NORMAL));
    EXPECT_EQ(canvas.ink_box(magenta).right, 0);
}

class DrawIconHighDpi : public DrawIcon {
protected:
    DrawIconHighDpi() {
        ce::shutdown_display();
        gdi_testing::profile_with(32, 480, 640, 192).save(ce::device_profile_path());
    }
};

TEST_F(DrawIconHighDpi, OwnSizeDoublesAt192Dpi) {
    gdi_testing::Canvas canvas(40, 40, magenta);
    ASSERT_TRUE(ce::DrawIconEx(canvas.dc(), 0, 0, icon_of(u"\\Windows"), 0, 0, 0, nullptr, ce::DI_NORMAL));
    const ce::RECT box = canvas.ink_box(magenta);
    EXPECT_GT(box.right, 24);
    EXPECT_LE(box.right, 32);
}

}  // namespace
