/*
 * Checks the compiled-in shell configuration: product identity and version, the settings of the
 * single main window, the content security policy, the icon pixels, the assembled context, and the
 * version parser's accept and reject rules. The expected "0.2.0" follows the build's version
 * macro, so changing the version means updating these tests.
 */
#include <gtest/gtest.h>

#include "config/shell_configuration.hpp"
#include "platform/app/embedded_asset_table.hpp"

namespace vevuru::config {
namespace {

TEST(Configuration, HoldsTheIdentityOfTheProduct) {
  const auto config = shellConfiguration();
  EXPECT_EQ(config.productName, "Vevuru Chess");
  EXPECT_EQ(config.version, "0.2.0");
  EXPECT_EQ(config.identifier, "com.diduvirazir.app");

  const auto package = packageIdentity();
  EXPECT_EQ(package.name, "Vevuru Chess");
  EXPECT_EQ(package.version, (platform::SemanticVersion{0, 2, 0, "", ""}));
  EXPECT_EQ(package.authors, "");
  EXPECT_EQ(package.description, "Vevuru Chess — a chess opening learning app");
  EXPECT_EQ(package.moduleName, "chess_vevuru");
}

TEST(Configuration, HasOneWindowMainWithItsSizesAndNoFileDrops) {
  const auto config = shellConfiguration();
  ASSERT_EQ(config.windows.size(), 1u);
  const auto& main = config.windows.front();
  EXPECT_EQ(main.label, "main");
  // mainWindowSettings never sets create, resizable, decorations, visible or incognito, so these
  // lines check that the framework's defaults survive.
  EXPECT_TRUE(main.create);
  EXPECT_EQ(main.url, "index.html");
  EXPECT_EQ(main.title, "Vevuru Chess");
  EXPECT_EQ(main.width, 1280);
  EXPECT_EQ(main.height, 820);
  EXPECT_EQ(main.minWidth, 1100);
  EXPECT_EQ(main.minHeight, 700);
  EXPECT_TRUE(main.resizable);
  EXPECT_TRUE(main.decorations);
  EXPECT_TRUE(main.visible);
  EXPECT_FALSE(main.dragDropEnabled);
  EXPECT_FALSE(main.incognito);
}

TEST(Configuration, PolicyAdmitsTheOriginWebAssemblyAndTheAccountServiceOnly) {
  EXPECT_EQ(securitySettings().csp,
            "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; "
            "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
            "font-src 'self' data:; connect-src 'self' " VEVURU_ACCOUNT_CONNECT_SOURCE);
}

TEST(Configuration, WindowIconIsA32PixelRgbaImage) {
  const auto icon = defaultWindowIcon();
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.height, 32);
  // 32 × 32 pixels × 4 bytes = 4096.
  ASSERT_EQ(icon.rgba.size(), 4096u);
  // Drawn on a rounded tile: the corner is transparent, the middle opaque.
  EXPECT_EQ(icon.rgba[3], 0);
  EXPECT_EQ(icon.rgba[(16 * 32 + 16) * 4 + 3], 255);
}

TEST(Configuration, ContextCarriesEveryPiece) {
  // Uses the linked asset table, so the built page must contain /index.html.
  const auto context = buildApplicationContext(platform::embeddedAssets());
  EXPECT_EQ(context.config.identifier, "com.diduvirazir.app");
  EXPECT_EQ(context.package.version.toString(), "0.2.0");
  EXPECT_EQ(context.defaultWindowIcon.rgba.size(), 4096u);
  ASSERT_NE(context.assets, nullptr);
  EXPECT_TRUE(context.assets->get("/index.html"));
}

TEST(SemanticVersion, ParsesAndRefusesAsTheRulesSay) {
  EXPECT_EQ(platform::SemanticVersion::parse("1.20.3-beta.1+build.7"),
            (platform::SemanticVersion{1, 20, 3, "beta.1", "build.7"}));
  for (const auto* bad :
       {"", "1", "1.2", "1.2.x", "01.2.3", "1.2.3-", "1.2.3-01", "1.2.3+", "v1.2.3", "1.2.3.4"}) {
    EXPECT_THROW(platform::SemanticVersion::parse(bad), std::invalid_argument) << bad;
  }
}

}  // namespace
}  // namespace vevuru::config
