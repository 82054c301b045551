// Writes the installer's language file from the program's own language tables, so that the
// installer speaks the program's four languages with the program's words and picks its language by
// the program's rule:
//   - a LangString for each of the installer's own texts in every language;
//   - the function TalvaronChooseLanguage (and un.TalvaronChooseLanguage for the uninstaller), which
//     sets $LANGUAGE from the Windows user language id in $0 and the language code stored in
//     config.ini in $1 (empty when none is stored), as the program chooses its table.
// Run at build time on the build machine: installer_texts OUTPUT.nsh
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/language_tables.h"
#include "platform/text.h"

namespace {

using talvaron::LanguageTable;

struct NsisLanguage {
    LanguageTable table;
    const char* define;  // the LANG_ define Modern UI's language file makes
};
constexpr std::array<NsisLanguage, 4> kNsisLanguages = {{
    {LanguageTable::English, "LANG_ENGLISH"},
    {LanguageTable::SimplifiedChinese, "LANG_SIMPCHINESE"},
    {LanguageTable::TraditionalChinese, "LANG_TRADCHINESE"},
    {LanguageTable::Russian, "LANG_RUSSIAN"},
}};

const char* DefineOf(LanguageTable t) {
    for (const NsisLanguage& l : kNsisLanguages)
        if (l.table == t) return l.define;
    return "LANG_ENGLISH";
}

struct InstallerText {
    const char* name;  // the LangString the script uses as $(name)
    int index;
};
constexpr InstallerText kTexts[] = {
    {"TextStartWithWindows", talvaron::kTextStartWithWindows},
    {"TextRemoveSettings", talvaron::kTextRemoveSettings},
    {"TextWaitsInTray", talvaron::kTextWaitsInTray},
    {"TextStillRunning", talvaron::kTextStillRunning},
};

// The text as the inside of an NSIS double-quoted string, in UTF-8: $ and " and the line breaks
// take NSIS's escapes.
std::string NsisQuoted(std::u16string_view text) {
    std::string out;
    for (const char c : talvaron::Utf16ToUtf8(text)) {
        switch (c) {
        case '$': out += "$$"; break;
        case '"': out += "$\\\""; break;
        case '\r': out += "$\\r"; break;
        case '\n': out += "$\\n"; break;
        case '\t': out += "$\\t"; break;
        default: out += c;
        }
    }
    return out;
}

// The choice of the table for every Windows language id with no stored code: for each primary
// language that does not read English, the table most of its sublanguages read and the
// sublanguages that read another one.
struct PrimaryChoice {
    int primary;
    LanguageTable usual;
    std::map<LanguageTable, std::vector<int>> others;
};

std::vector<PrimaryChoice> SystemLanguageChoices() {
    std::vector<PrimaryChoice> choices;
    for (int primary = 0; primary < 0x400; ++primary) {
        std::array<LanguageTable, 64> of{};
        std::map<LanguageTable, int> count;
        for (int sub = 0; sub < 64; ++sub) {
            of[sub] = talvaron::SelectLanguageTableFor(static_cast<std::uint16_t>(primary | (sub << 10)), -1);
            ++count[of[sub]];
        }
        if (count.size() == 1 && count.begin()->first == LanguageTable::English) continue;
        PrimaryChoice c{primary, LanguageTable::English, {}};
        int best = -1;
        for (const auto& [table, n] : count)
            if (n > best) best = n, c.usual = table;
        for (int sub = 0; sub < 64; ++sub)
            if (of[sub] != c.usual) c.others[of[sub]].push_back(sub);
        choices.push_back(std::move(c));
    }
    return choices;
}

std::string ChooseFunction(const char* prefix) {
    std::string f;
    f += "Function " + std::string(prefix) + "TalvaronChooseLanguage\n";
    f += "  IntOp $2 $0 & 0x3FF\n";
    f += "  IntOp $3 $0 >> 10\n";
    f += "  IntOp $3 $3 & 0x3F\n";
    f += "  StrCpy $LANGUAGE ${LANG_ENGLISH}\n";
    for (const PrimaryChoice& c : SystemLanguageChoices()) {
        f += "  ${If} $2 = " + std::to_string(c.primary) + "\n";
        f += "    StrCpy $LANGUAGE ${" + std::string(DefineOf(c.usual)) + "}\n";
        for (const auto& [table, subs] : c.others) {
            for (std::size_t i = 0; i < subs.size(); ++i)
                f += std::string(i == 0 ? "    ${If} $3 = " : "    ${OrIf} $3 = ") + std::to_string(subs[i]) + "\n";
            f += "      StrCpy $LANGUAGE ${" + std::string(DefineOf(table)) + "}\n";
            f += "    ${EndIf}\n";
        }
        f += "  ${EndIf}\n";
    }
    // A stored code overrides the system language.
    for (const NsisLanguage& l : kNsisLanguages) {
        f += "  ${If} $1 == \"" + std::to_string(talvaron::LanguageCodeOf(l.table)) + "\"\n";
        f += "    StrCpy $LANGUAGE ${" + std::string(l.define) + "}\n";
        f += "  ${EndIf}\n";
    }
    f += "FunctionEnd\n";
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: installer_texts OUTPUT.nsh\n");
        return 2;
    }
    // Every table's stored code selects it whatever the system language, as the script assumes.
    for (const NsisLanguage& l : kNsisLanguages)
        for (const std::uint16_t system : {0x0409, 0x0804, 0x0404, 0x0419, 0x0407})
            if (talvaron::SelectLanguageTableFor(system, talvaron::LanguageCodeOf(l.table)) != l.table) {
                std::fprintf(stderr, "installer_texts: the stored code of %s does not select it\n", l.define);
                return 1;
            }

    std::string out = "\xEF\xBB\xBF";  // UTF-8, as makensis reads a file that starts so
    out += "; The installer's texts and its choice of language, made at build time from the program's\n"
           "; language tables.\n";
    for (const InstallerText& t : kTexts)
        for (const NsisLanguage& l : kNsisLanguages) {
            const std::u16string_view text = talvaron::LanguageTextOf(l.table, t.index);
            if (text.empty()) {
                std::fprintf(stderr, "installer_texts: text %d of %s is empty\n", t.index, l.define);
                return 1;
            }
            out += "LangString " + std::string(t.name) + " ${" + l.define + "} \"" + NsisQuoted(text) + "\"\n";
        }
    out += ChooseFunction("");
    out += ChooseFunction("un.");

    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << out;
    file.close();
    if (!file) {
        std::fprintf(stderr, "installer_texts: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
