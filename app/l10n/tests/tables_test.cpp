/*
 * Checks the stored texts of all eight languages and how arguments are put into the templates. The
 * English table is compared in full with a fixture file, whose rows are parsed and unescaped by
 * the helpers at the top. The parameterised tests then run for each language against a short list
 * of expected texts, and the last test covers comparing and assigning tables. Comparisons with
 * literals and fixture texts are mostly made on UTF-8 bytes, so blanks and invisible separators
 * count.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/l10n/l10n.h"

namespace app::l10n {
namespace {

// The tables give UTF-16 QStrings, while the fixture and the expected literals are byte strings,
// so the text is converted before the two are compared.
std::string utf8(const QString& text) {
    return text.toStdString();
}

// Appends the code point as UTF-8.
void appendCodePoint(std::string& out, unsigned codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        // Three bytes are enough because the four hex digits of the notation reach at most 0xFFFF.
        // For example, 0x2028 gives E2 80 A8: the top four bits are 2, the middle six are 0 and
        // the low six are 0x28.
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// The fixture's notation: \n, \t, \" and \uXXXX; every other character stands for itself.
std::string decodeNotation(const std::string& written) {
    std::string text;
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] != '\\') {
            text += written[i];
            continue;
        }
        // Steps onto the character after the backslash. If the backslash ends the text, at()
        // throws std::out_of_range instead of reading past the end.
        const char escape = written.at(++i);
        if (escape == 'n') {
            text += '\n';
        } else if (escape == 't') {
            text += '\t';
        } else if (escape == '"') {
            text += '"';
        } else if (escape == 'u') {
            // Here i stands on the 'u', so the digits begin one further on. Adding 4 leaves i on
            // the last digit, and the loop's own increment moves past it.
            appendCodePoint(text, std::stoul(written.substr(i + 1, 4), nullptr, 16));
            i += 4;
        } else {
            // Records a failure without leaving the function: the unknown escape is dropped and
            // decoding goes on with the next character.
            ADD_FAILURE() << "unknown escape \\" << escape << " in " << written;
        }
    }
    return text;
}

// The fixture's rows: | `key` | "text" |
std::map<std::string, std::string> englishFixture() {
    std::ifstream file(CRATELOOM_L10N_ENGLISH_FIXTURE);
    EXPECT_TRUE(file) << CRATELOOM_L10N_ENGLISH_FIXTURE;
    std::map<std::string, std::string> texts;
    const std::string opening = "| `", middle = "` | \"", closing = "\" |";
    for (std::string line; std::getline(file, line);) {
        // Lines that do not open like a row, such as headings or prose, are skipped.
        if (!line.starts_with(opening)) continue;
        const auto keyEnd = line.find(middle);
        EXPECT_NE(keyEnd, std::string::npos) << line;
        EXPECT_TRUE(line.ends_with(closing)) << line;
        const std::string key = line.substr(opening.size(), keyEnd - opening.size());
        const auto textStart = keyEnd + middle.size();
        // For the row | `add` | "ADD" | the key ends at 6, the text starts at 6 + 5 = 11, and the
        // length is 17 - 3 - 11 = 3. Quotes inside the text do no harm, since the closing mark is
        // taken from the end of the line.
        const std::string written =
            line.substr(textStart, line.size() - closing.size() - textStart);
        // emplace keeps the first text of a repeated key and returns false, which reports the
        // duplicate.
        EXPECT_TRUE(texts.emplace(key, decodeNotation(written)).second) << "twice: " << key;
    }
    return texts;
}

TEST(EnglishTable, HoldsEveryTextOfTheFixtureByteForByte) {
    const auto fixture = englishFixture();
    // With equal counts, finding each differently named key below also shows that the fixture has
    // no extra rows.
    ASSERT_EQ(fixture.size(), keyCount) << "the fixture lists every key once";
    const L10nEn english;
    for (Key key : allKeys()) {
        const auto expected = fixture.find(std::string(keyName(key)));
        // Must stop the test on a miss, since the next line dereferences the iterator.
        ASSERT_NE(expected, fixture.end()) << "not in the fixture: " << keyName(key);
        EXPECT_EQ(utf8(english.text(key)), expected->second) << keyName(key);
    }
}

// The comparison with the fixture reads through text(key); this one goes through the getters
// generated from the key list, including one whose name differs from its key's name in the text
// files.
TEST(EnglishTable, NamedGettersReadTheirKeys) {
    const L10nEn english;
    EXPECT_EQ(utf8(english.cansel()), "CANCEL");
    EXPECT_EQ(utf8(english.delete_()), "DELETE");
    EXPECT_EQ(utf8(english.firmVersionAlert()),
              "THE FIRMWARE VERSION OF YOUR INSTRUMENT DOES NOT SUPPORT THIS APPLICATION.\n PLEASE "
              "INSTALL THE LATEST FIRMWARE FROM THE WEBSITE.");
    EXPECT_EQ(utf8(english.wqmAlert2()),
              "ARE YOU SURE YOU WANT TO INSTALL CONTENT FROM \"CRATELOOM\"? \u2028\u2028THIS WILL "
              "DELETE ALL CONTENT IN \n/EXPANSION.");
}

// The blank before the line break stays: nothing is trimmed around an empty argument.
TEST(EnglishTable, InstructionWithAnEmptyModelName) {
    EXPECT_EQ(utf8(L10nEn().instruction(u"")), "To Check the installed contents on the \ndisplay:");
}

// An argument may itself look like a placeholder or a format marker. The inserted "{name}" must
// not be replaced again, and "%1" must not be taken as a QString::arg marker.
TEST(EnglishTable, ArgumentsAreInsertedLiterally) {
    EXPECT_EQ(utf8(L10nEn().deleteWhat(u"{name} 100% %1 $1")),
              "DO YOU WANT TO DELETE {name} 100% %1 $1 FROM YOUR KEYBOARD?");
    EXPECT_EQ(utf8(L10nEn().instruction(u"{model}")),
              "To Check the installed contents on the {model}\ndisplay:");
}

// What every language's table must give for the texts that are fixed in all eight.
struct FixedTexts {
    Language language;
    const char* instruction;  // with the model "ZRD-QT52"
    const char* deleteWhat;   // with the name "Jazz Pack"
    const char* add;
};

void PrintTo(const FixedTexts& texts, std::ostream* out) {
    *out << languageCode(texts.language);
}

class EveryTable : public ::testing::TestWithParam<FixedTexts> {
protected:
    // Asks for a new table on each call, so the tests also rely on separately made tables giving
    // the same texts.
    L10n table() const { return tableFor(GetParam().language); }
};

TEST_P(EveryTable, GivesEveryKeyAText) {
    const L10n texts = table();
    for (Key key : allKeys()) EXPECT_FALSE(texts.text(key).isEmpty()) << keyName(key);
}

// The argument's place and any quotation marks around it belong to the stored text: English has
// none around the name, while German sets it in its own marks.
TEST_P(EveryTable, InstructionAndDeleteWhatInsertTheirArgument) {
    EXPECT_EQ(utf8(table().instruction(u"ZRD-QT52")), GetParam().instruction);
    EXPECT_EQ(utf8(table().deleteWhat(u"Jazz Pack")), GetParam().deleteWhat);
}

TEST_P(EveryTable, AddHasItsFixedText) {
    EXPECT_EQ(utf8(table().add()), GetParam().add);
}

TEST_P(EveryTable, ThreeKeysAreEnglishInEveryLanguage) {
    EXPECT_EQ(utf8(table().complete()), "COMPLETE");
    EXPECT_EQ(utf8(table().dataLimit()), "DATA LIMIT EXCEEDED");
    EXPECT_EQ(utf8(table().recommendedStylesDecodeError()),
              "This data cannot be used. Audio data in WAV/MP3/AAC format can be used.");
}

// Compares the getters with each other instead of with literals, so a shared step may be reworded
// in a language as long as its copies change together.
TEST_P(EveryTable, InstructionStepsShareTheirTexts) {
    const L10n texts = table();
    const QString selectUser = texts.instructionCorvaneSongContents2();
    EXPECT_EQ(texts.instructionCorvaneStyleContents2(), selectUser);
    EXPECT_EQ(texts.instructionCorvaneMultipadContents2(), selectUser);
    EXPECT_EQ(texts.instructionZrdStyleContents2(), selectUser);
    EXPECT_EQ(texts.instructionZrdMultipadContents2(), selectUser);
    EXPECT_EQ(texts.instructionZrdMultipadContents1(), texts.instructionCorvaneMultipadContents1());

    // The player step keeps its trailing blank in English and Vietnamese.
    const Language language = GetParam().language;
    if (language == Language::en || language == Language::vi) {
        EXPECT_EQ(utf8(texts.instructionZrdSongContents2()),
                  "2. Select [USER] to view the contents ");
    } else {
        EXPECT_EQ(texts.instructionZrdSongContents2(), selectUser);
    }
}

// The expected texts are exact, so the "~~" after most of the add texts must come back as well.
// The separator U+2028 and the no-break space U+00A0 are written as escapes because they cannot be
// told apart by eye. The language code serves as the test's name suffix.
INSTANTIATE_TEST_SUITE_P(
    Languages, EveryTable,
    ::testing::Values(
        FixedTexts{Language::en, "To Check the installed contents on the ZRD-QT52\ndisplay:",
                   "DO YOU WANT TO DELETE Jazz Pack FROM YOUR KEYBOARD?", "ADD"},
        FixedTexts{Language::de,
                   "UM DIE BEREITS INSTALLIERTEN INHALTE AUF DEM ZRD-QT52\nDISPLAY ZU ÜBERPRÜFEN,",
                   "MÖCHTEN SIE \u2028 „Jazz Pack“ VON IHREM KEYBOARD LÖSCHEN?", "HINZUFÜGEN ~~"},
        FixedTexts{Language::es,
                   "PARA COMPROBAR EL CONTENIDO INSTALADO EN LA PANTALLA DEL ZRD-QT52:",
                   "¿DESEA BORRAR \u2028\"Jazz Pack\" DE SU TECLADO?", "AÑADIR ~~"},
        FixedTexts{Language::fr, "POUR VÉRIFIER LES CONTENUS INSTALLÉS SUR L'ÉCRAN DU ZRD-QT52",
                   "SOUHAITEZ-VOUS SUPPRIMER \u2028\"Jazz Pack\" DE VOTRE CLAVIER\u00a0?", "AJOUTER ~~"},
        FixedTexts{Language::id, "UNTUK MEMERIKSA KONTEN YANG TERINSTAL PADA LAYAR ZRD-QT52",
                   "APAKAH ANDA INGIN MENGHAPUS \u2028\"Jazz Pack\" DARI KEYBOARD ANDA?",
                   "TAMBAH ~~"},
        FixedTexts{Language::pt, "PARA VERIFICAR O CONTEÚDO INSTALADO NA TELA DO ZRD-QT52",
                   "DESEJA EXCLUIR \u2028 “Jazz Pack” DE SEU TECLADO?", "ADICIONAR ~~"},
        FixedTexts{Language::vi, "ĐỂ KIỂM TRA NỘI DUNG ĐÃ CÀI ĐẶT TRÊN MÀN HÌNH ZRD-QT52",
                   "BẠN CÓ MUỐN XÓA \u2028 “Jazz Pack” KHỎI ĐÀN CỦA MÌNH KHÔNG?", "THÊM ~~"},
        FixedTexts{Language::zh, "在 ZRD-QT52 显示屏上检查已安装的内容",
                   "您想要从您的键盘删除 \u2028\"Jazz Pack\"吗？", "添加~~"}),
    [](const auto& info) { return std::string(languageCode(info.param.language)); });

TEST(Tables, AreValuesThatShareTheirLanguagesTexts) {
    EXPECT_EQ(L10nDe(), tableFor(Language::de));
    EXPECT_FALSE(L10nDe() == L10nEn());
    // The variable is a plain L10n, so tables of two different L10nTable types can be assigned to
    // it in turn. Nothing is lost in the slicing, as those types add no data of their own.
    L10n copy = L10nZh();
    copy = L10nFr();
    EXPECT_EQ(copy, L10nFr());
}

}  // namespace
}  // namespace app::l10n
