/*
 * Checks inlineScripts against a table of HTML snippets, each with the script texts it must yield:
 * tag case and attributes, scripts with a src or no text left out, a look-alike element, an
 * unclosed script, and each line-ending form read as LF.
 */
#include <gtest/gtest.h>

#include "html_scripts.hpp"

namespace vevuru::asset_packer {
namespace {

TEST(InlineScripts, AreTheTextsOfScriptElementsWithoutSource) {
  const struct {
    const char* what;
    std::string_view html;
    std::vector<std::string> scripts;
  } cases[] = {
      {"none", "<p>text</p>", {}},
      {"one", "<script>a()</script>", {"a()"}},
      {"attributes and letter case", "<SCRIPT type=\"module\">b()</Script >", {"b()"}},
      {"a script with a source", "<script src=\"/x.js\"></script><script>c()</script>", {"c()"}},
      {"an empty script", "<script></script>", {}},
      {"another element", "<scripts>no</scripts>", {}},
      {"an unclosed script", "<script>d()", {"d()"}},
      {"CRLF line endings", "<script>\r\ne()\r\n</script>", {"\ne()\n"}},
      {"lone CRs", "<script>f()\rg()\r</script>", {"f()\ng()\n"}},
      {"CR CR LF", "<script>h\r\r\ni</script>", {"h\n\ni"}},
      {"LF stays", "<script>j\nk</script>", {"j\nk"}},
  };
  // Each failure message carries the case's label, so a failing row is named without a per-case
  // test.
  for (const auto& c : cases) EXPECT_EQ(inlineScripts(c.html), c.scripts) << c.what;
}

}  // namespace
}  // namespace vevuru::asset_packer
