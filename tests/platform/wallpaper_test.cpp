/*
 * Tests how the wallpaper layer picks a method from XDG_CURRENT_DESKTOP and the tools on PATH,
 * which commands it builds for each method and style, and how SetAsWallpaper records the style and
 * prepares an image file. The fixture's PATH holds only stub programs, and Runs turns a stub's log
 * into one argument list per run, so each test compares exact command lines rather than desktop
 * state.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>

#include "image/core/pixel_graphic.h"
#include "platform/wallpaper.h"
#include "platform_test_env.h"

using namespace qv;

namespace {

// Each test sees only its stub programs on the PATH, so what the layer would run is
// recorded instead of changing this machine's desktop.
class WallpaperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stubs = home.root + "/bin";
    QDir().mkpath(stubs);
    home.Set("PATH", stubs);
    // The picture path contains spaces, so both the plain path and its encoded file URL are
    // exercised.
    picture = home.root + "/My Pictures/sun set.bmp";
    QDir().mkpath(home.root + "/My Pictures");
    url = QUrl::fromLocalFile(picture).toEncoded();
  }
  // The recorded runs of a stub, each as its argument list.
  QList<QStringList> Runs(const char* stub) {
    // The list starts with one open run, and each "--" closes a run and opens the next. A log of
    // a, --, b, -- gives {a}, {b}, {}, and the trailing empty run is then dropped.
    QList<QStringList> runs{{}};
    for (const QString& line : qvtest::StubLog(stubs, stub)) {
      if (line == "--") runs << QStringList();
      else runs.last() << line;
    }
    runs.removeLast();
    return runs;
  }
  qvtest::ScopedXdgHome home;
  QString stubs, picture, url;
};

TEST_F(WallpaperTest, GnomeFamilyDesktopsUseGSettings) {
  qvtest::MakeStub(stubs, "gsettings");
  struct Case {
    const char* desktop;
    TWallpaperMethod method;
  } cases[] = {{"ubuntu:GNOME", TWallpaperMethod::wmGnome}, {"Budgie:GNOME", TWallpaperMethod::wmGnome},
               {"X-Cinnamon", TWallpaperMethod::wmCinnamon}, {"MATE", TWallpaperMethod::wmMate}};
  for (const Case& c : cases) {
    home.Set("XDG_CURRENT_DESKTOP", c.desktop);
    EXPECT_EQ(DetectWallpaperMethod(), c.method) << c.desktop;
  }
  home.Set("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
  QString error;
  ASSERT_TRUE(SetDesktopWallpaper(picture, TWallpaperStyle::wsTile, &error)) << error.toStdString();
  ASSERT_TRUE(SetDesktopWallpaper(picture, TWallpaperStyle::wsCenter, &error));
  const QString schema = "org.gnome.desktop.background";
  // Each call sets the light and dark URIs, then the option: tile maps to "wallpaper" and center
  // to "centered".
  EXPECT_EQ(Runs("gsettings"), (QList<QStringList>{{"set", schema, "picture-uri", url},
                                                   {"set", schema, "picture-uri-dark", url},
                                                   {"set", schema, "picture-options", "wallpaper"},
                                                   {"set", schema, "picture-uri", url},
                                                   {"set", schema, "picture-uri-dark", url},
                                                   {"set", schema, "picture-options", "centered"}}));
  home.Set("XDG_CURRENT_DESKTOP", "MATE");
  // MATE is given the plain file path, not a URL.
  EXPECT_EQ(WallpaperCommands(DetectWallpaperMethod(), picture, TWallpaperStyle::wsTile).first().arguments,
            (QStringList{"set", "org.mate.background", "picture-filename", picture}));
}

TEST_F(WallpaperTest, PlasmaGetsAScriptOverDBus) {
  qvtest::MakeStub(stubs, "dbus-send");
  home.Set("XDG_CURRENT_DESKTOP", "KDE");
  ASSERT_TRUE(SetDesktopWallpaper(picture, TWallpaperStyle::wsCenter));
  QList<QStringList> runs = Runs("dbus-send");
  ASSERT_EQ(runs.size(), 1);
  // Five fixed arguments, then the script as the sixth.
  ASSERT_EQ(runs[0].size(), 6);
  EXPECT_EQ(runs[0].mid(0, 5), (QStringList{"--session", "--dest=org.kde.plasmashell", "--type=method_call",
                                            "/PlasmaShell", "org.kde.PlasmaShell.evaluateScript"}));
  QString script = runs[0][5];
  EXPECT_TRUE(script.startsWith("string:"));
  EXPECT_TRUE(script.contains("d.writeConfig(\"Image\", \"" + url + "\")"));
  // Center maps to FillMode 6; tile, checked just below, maps to 3.
  EXPECT_TRUE(script.contains("d.writeConfig(\"FillMode\", 6)"));
  EXPECT_TRUE(WallpaperCommands(TWallpaperMethod::wmKde, picture, TWallpaperStyle::wsTile)[0]
                  .arguments.last().contains("\"FillMode\", 3"));
}

TEST_F(WallpaperTest, XfceSetsEveryBackdropItLists) {
  // The stub's listing names two backdrops; /other/last-image lies outside /backdrop and must be
  // ignored.
  qvtest::MakeStub(stubs, "xfconf-query",
                   "/backdrop/screen0/monitor0/workspace0/last-image\n"
                   "/backdrop/screen0/monitor0/workspace0/image-style\n"
                   "/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n"
                   "/other/last-image\n");
  home.Set("XDG_CURRENT_DESKTOP", "XFCE");
  ASSERT_TRUE(SetDesktopWallpaper(picture, TWallpaperStyle::wsTile));
  const QString m0 = "/backdrop/screen0/monitor0/workspace0/", m1 = "/backdrop/screen0/monitorHDMI-1/workspace0/";
  // Each listed backdrop gets its image and its style, including monitorHDMI-1, whose style
  // property was not listed and is created with -n. Tile maps to style 2.
  EXPECT_EQ(Runs("xfconf-query"),
            (QList<QStringList>{{"-c", "xfce4-desktop", "-l"},
                                {"-c", "xfce4-desktop", "-p", m0 + "last-image", "-s", picture},
                                {"-c", "xfce4-desktop", "-p", m0 + "image-style", "-n", "-t", "int", "-s", "2"},
                                {"-c", "xfce4-desktop", "-p", m1 + "last-image", "-s", picture},
                                {"-c", "xfce4-desktop", "-p", m1 + "image-style", "-n", "-t", "int", "-s", "2"}}));
  // A fresh Xfce lists nothing: the first monitor's backdrop is made.
  QList<TCommand> fresh = WallpaperCommands(TWallpaperMethod::wmXfce, picture, TWallpaperStyle::wsCenter, {});
  // Image and style for the first monitor only; center maps to style 1.
  ASSERT_EQ(fresh.size(), 2);
  EXPECT_EQ(fresh[1].arguments, (QStringList{"-c", "xfce4-desktop", "-p", m0 + "image-style", "-n", "-t", "int",
                                             "-s", "1"}));
}

TEST_F(WallpaperTest, FehServesOtherDesktopsAndDesktopsWithoutTheirTool) {
  qvtest::MakeStub(stubs, "feh");
  // GNOME with no gsettings on PATH, an unknown desktop and an empty value all fall back to feh.
  for (const char* desktop : {"LXQt", "GNOME", ""}) {  // no gsettings on this PATH
    home.Set("XDG_CURRENT_DESKTOP", desktop);
    EXPECT_EQ(DetectWallpaperMethod(), TWallpaperMethod::wmFeh) << desktop;
  }
  ASSERT_TRUE(SetDesktopWallpaper(picture, TWallpaperStyle::wsTile));
  ASSERT_TRUE(SetDesktopWallpaper(picture, TWallpaperStyle::wsCenter));
  EXPECT_EQ(Runs("feh"), (QList<QStringList>{{"--bg-tile", picture}, {"--bg-center", picture}}));
}

TEST_F(WallpaperTest, NoMethodOrAFailingToolIsAClearError) {
  home.Set("XDG_CURRENT_DESKTOP", "GNOME");
  QString error;
  // With no stubs at all, no method is found, and the error says the wallpaper cannot be set.
  EXPECT_EQ(DetectWallpaperMethod(), TWallpaperMethod::wmNone);
  EXPECT_FALSE(SetDesktopWallpaper(picture, TWallpaperStyle::wsTile, &error));
  EXPECT_TRUE(error.contains("cannot be set")) << error.toStdString();
  qvtest::MakeStub(stubs, "gsettings", "", 1);
  EXPECT_FALSE(SetDesktopWallpaper(picture, TWallpaperStyle::wsTile, &error));
  // A failing tool's error names that tool.
  EXPECT_TRUE(error.contains("gsettings")) << error.toStdString();
}

TEST_F(WallpaperTest, TheCommandRecordsTheStyleAndSavesACopyOfOtherFormats) {
  qvtest::MakeStub(stubs, "feh");
  SettingsStore user(hkCurrentUser);
  TPixelGraphic image;
  image.SetSize(5, 4, 3);
  qvtest::FillPattern(image, 9);

  QString jpeg = home.root + "/My Pictures/photo.jpg";
  // A JPEG path makes the layer save a BMP copy named QvViewer.bmp in the picture's folder, and
  // tile is recorded as TileWallpaper "1".
  ASSERT_TRUE(SetAsWallpaper(user, jpeg, image, TWallpaperStyle::wsTile));
  QString copy = home.root + "/My Pictures/QvViewer.bmp";
  EXPECT_EQ(user.OpenKey("Control Panel\\Desktop", false)->ReadString("TileWallpaper"), "1");
  ASSERT_TRUE(QFile::exists(copy));
  TPixelGraphic back;
  back.LoadFromFile(copy.toStdString());
  EXPECT_EQ(back.Width(), 5);
  // The copy holds the image's pixels and not a re-read of the JPEG path, which never existed.
  EXPECT_EQ(back.GetPixelColor(3, 2), image.GetPixelColor(3, 2));

  QFile::remove(copy);
  ASSERT_TRUE(SetAsWallpaper(user, picture, image, TWallpaperStyle::wsCenter));  // a BMP is used as it is
  EXPECT_FALSE(QFile::exists(copy));
  EXPECT_EQ(user.OpenKey("Control Panel\\Desktop", false)->ReadString("TileWallpaper"), "0");
  // feh was given the copy for the JPEG and the original for the BMP.
  EXPECT_EQ(Runs("feh"), (QList<QStringList>{{"--bg-tile", copy}, {"--bg-center", picture}}));
  // The extension check ignores case, so ".Bmp" is used as it is.
  EXPECT_EQ(PrepareWallpaperFile(home.root + "/x.Bmp", image), home.root + "/x.Bmp");
}

}  // namespace
