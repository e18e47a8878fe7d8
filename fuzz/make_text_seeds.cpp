// Writes plugin lists and INI files, as players' editors and tools save them, into <dir>/lists and
// <dir>/ini: seeds for the list, INI and text decoding fuzz targets. Each text is written in
// several encodings (Windows-1252 where it fits, UTF-8 and UTF-16 in both byte orders, with and
// without a byte-order mark) and line ends.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "mod_files/windows1252.h"
#include "fuzz/utf16_encoding.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

std::string CrLf(std::string_view text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

void Write(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// `utf8` in every encoding that holds it, with LF and with CR LF: <stem>-<encoding>-<line end><ext>.
void WriteEveryEncoding(const fs::path& dir, const std::string& stem, const std::string& ext, std::string_view utf8) {
  for (const bool crlf : {false, true}) {
    const std::string text = crlf ? CrLf(utf8) : std::string(utf8);
    const std::string base = stem + (crlf ? "-crlf" : "-lf");
    if (const std::optional<std::string> ansi = rmf::mod_files::Utf8ToWindows1252(text))
      Write(dir / (base + "-1252" + ext), *ansi);
    Write(dir / (base + "-utf8" + ext), text);
    Write(dir / (base + "-utf8bom" + ext), "\xEF\xBB\xBF" + text);
    Write(dir / (base + "-utf16le" + ext), rmf::fuzz::EncodeUtf16(text, false));
    Write(dir / (base + "-utf16lebom" + ext), "\xFF\xFE" + rmf::fuzz::EncodeUtf16(text, false));
    Write(dir / (base + "-utf16be" + ext), rmf::fuzz::EncodeUtf16(text, true));
    Write(dir / (base + "-utf16bebom" + ext), "\xFE\xFF" + rmf::fuzz::EncodeUtf16(text, true));
  }
}

void WriteLists(const fs::path& dir) {
  fs::create_directories(dir);
  Write(dir / "empty.txt", "");
  WriteEveryEncoding(dir, "plain", ".txt",
                     "# This file is used by Skyrim to keep track of your downloaded content.\n"
                     "Skyrim.esm\nUpdate.esm\n\n  Dawnguard.esm  \nUnofficial Patch.esp\n");
  WriteEveryEncoding(dir, "accents", ".txt", "Skyrim.esm\nCaf\u00e9 \u00c6r\u00f8.esp\n\u20acuro \u0152uvre.esp\n");
  WriteEveryEncoding(dir, "stars", ".txt", "*Skyrim.esm\n*Update.esm\nInactive.esp\n*\n");
  WriteEveryEncoding(dir, "duplicates", ".txt",
                     "Mod.esp\nmod.ESP\nCAF\u00c9.esp\ncaf\u00e9.esp\n\u0160ar.esp\n\u0161AR.esp\nMod.esp\n");
  WriteEveryEncoding(dir, "outside", ".txt", "\u65e5\u672c.esp\n\u041c\u043e\u0434.esp\n\U0001F600.esp\nKept.esp\n");
  WriteEveryEncoding(dir, "comments", ".txt", "#Skyrim.esm\n # spaced.esp\n\t\nReal.esp # not a comment\n#\n");
  Write(dir / "controls.txt", "Mod\x01.esp\nTab\tName.esp\n\x7F.esp\nNul\0.esp\nBell\a\r\n"s);
  Write(dir / "c1-1252.txt", "Undefined\x81\x8D.esp\nQuote\x93.esp\n");
  // UTF-8 whose bytes, read as Windows-1252, hold the code page's undefined bytes (0x81, 0x8D, 0x8F,
  // 0x90, 0x9D): the message on what the game would look for once showed them as raw C1 controls.
  Write(dir / "c1-as-read-utf8.txt", "\u00c1ngel.esp\n\u00cdris.esp\n\u00cfle.esp\n\u00d0or.esp\n\u00ddr.esp\n");
  Write(dir / "c1-as-read-found.txt",
        "M:::0::::::::::::::::::::SP\nCAF\u00c9.esp\nc::SP\nCAF\u00c1.esp\ncaf\u00e9.esP\n\u0160ar.es.esp\nMod.esp\n");
  Write(dir / "no-final-line-end.txt", "Skyrim.esm\r\nLast.esp");
  Write(dir / "lone-cr.txt", "One.esp\rTwo.esp\r\r\nThree.esp\n");
  Write(dir / "bad-utf8-bom.txt", "\xEF\xBB\xBFGood.esp\nBad\xC3(.esp\nCut\xE2\x82\n");
  Write(dir / "bad-utf8.txt", "Overlong\xC0\xAF.esp\nSurrogate\xED\xA0\x80.esp\n");
  Write(dir / "lone-surrogate-utf16le.txt", "\xFF\xFEM\0\x00\xD8o\0d\0\n\0\x00\xDC"s);
  Write(dir / "odd-utf16be.txt", "\0A\0.\0e\0s\0p\0\n\0"s);
  Write(dir / "only-mark-utf8.txt", "\xEF\xBB\xBF");
  Write(dir / "only-mark-utf16le.txt", "\xFF\xFE");
  Write(dir / "only-mark-utf16be.txt", "\xFE\xFF");
}

void WriteInis(const fs::path& dir) {
  fs::create_directories(dir);
  Write(dir / "empty.ini", "");
  WriteEveryEncoding(dir, "skyrim", ".ini",
                     "[General]\nsLanguage=ENGLISH\nbUseMyGamesDirectory=0\n\n[Display]\nfGamma=1.0000\n\n"
                     "[Archive]\nsResourceArchiveList=Skyrim - Misc.bsa, Skyrim - Shaders.bsa, Skyrim - Meshes.bsa\n"
                     "sResourceArchiveList2=Skyrim - Voices.bsa\n");
  WriteEveryEncoding(dir, "accents", ".ini", "[Archive]\nsResourceArchiveList=Caf\u00e9.bsa, \u65e5\u672c.bsa\n");
  WriteEveryEncoding(dir, "tricky", ".ini",
                     "; comment\n# comment\n[ archive ]\n  SRESOURCEARCHIVELIST  =  Spaced.bsa  \n"
                     "sResourceArchiveList=Second.bsa\n[General\nbUseMyGamesDirectory=1\n[General]\n"
                     "bUseMyGamesDirectory\n;bUseMyGamesDirectory=2\nbusemygamesdirectory = 0 ; not a comment\n"
                     "[Archive]\nsResourceArchiveList=Later section.bsa\n[]\n=\n");
  Write(dir / "no-final-line-end.ini", "[Archive]\r\nsResourceArchiveList=Last.bsa");
  Write(dir / "empty-value.ini", "[Archive]\nsResourceArchiveList=\n[General]\nbUseMyGamesDirectory=\t\n");
  Write(dir / "controls.ini", "[Arch\x01ive]\nsResource\0ArchiveList=x\n[Archive]\nsResourceArchiveList=\x7F\n"s);
  // Asked for a key named in the input: "section NUL key NUL text".
  Write(dir / "asked.ini", "Display\0fGamma\0[Display]\r\nfGamma = 1.5\r\n"s);
  Write(dir / "asked-empty-names.ini", "\0\0[]\n=value\n"s);
  Write(dir / "asked-utf16le.ini", "Launcher\0bEnableFileSelection\0"s + "\xFF\xFE" +
                                       rmf::fuzz::EncodeUtf16("[Launcher]\r\nbEnableFileSelection=1\r\n", false));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
    return 2;
  }
  const fs::path out = argv[1];
  WriteLists(out / "lists");
  WriteInis(out / "ini");
  return 0;
}
