/*
 * Checks the lookup of translations in compiled gettext catalogues. The texts are written to a
 * temporary directory and compiled by running msgfmt, and the resulting bytes go to
 * CompiledCatalogue, whole or cut short. The last test reads the German catalogue from the
 * application's resources instead. A text without a translation is expected to come back as it was
 * asked for.
 */
#include "support/temporary_directory.h"
#include "ui/compiled_catalogue.h"

#include <QFile>
#include <QProcess>
#include <QTest>

namespace octavel {
namespace {

using ui::CompiledCatalogue;

// A catalogue whose texts sort as strcmp sorts them, so that the first and the last entry and
// one between are looked up; one untranslated.
constexpr const char* kCatalogue = R"(msgid ""
msgstr "Content-Type: text/plain; charset=UTF-8\n"

msgid "Alpha"
msgstr "Erste"

msgid "Done!"
msgstr "Fertig!"

msgid "Middle %s"
msgstr "Mitte %s"

msgid "Untranslated"
msgstr ""

msgid "zulu"
msgstr "Letzte: äöü"
)";

// An empty result means that msgfmt failed or its output could not be opened, so callers check for
// that first. The byte order is part of the output name, so both variants fit in one directory.
QByteArray compiled(const testing::TemporaryDirectory& directory, const char* endianness)
{
    const std::string source = directory.file("texts.po");
    const std::string output = directory.file(std::string("texts-") + endianness + ".mo");
    testing::writeFile(source, kCatalogue);
    const QStringList arguments = {QStringLiteral("--endianness=") + QLatin1String(endianness),
                                   QString::fromStdString("--output-file=" + output),
                                   QString::fromStdString(source)};
    // execute waits for the program to end and gives a negative number if it cannot start or
    // crashes, so those cases end here too.
    if (QProcess::execute(QStringLiteral(OCTAVEL_MSGFMT), arguments) != 0) {
        return {};
    }
    QFile file(QString::fromStdString(output));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CompiledCatalogueTest : public QObject {
    Q_OBJECT

private slots:
    void findsEveryTextInEitherByteOrder()
    {
        testing::TemporaryDirectory directory;
        for (const char* endianness : {"little", "big"}) {
            const QByteArray bytes = compiled(directory, endianness);
            QVERIFY2(!bytes.isEmpty(), endianness);
            const CompiledCatalogue catalogue(bytes);
            QCOMPARE(catalogue.lookUp("Alpha"), "Erste");
            QCOMPARE(catalogue.lookUp("Done!"), "Fertig!");
            QCOMPARE(catalogue.lookUp("Middle %s"), "Mitte %s");
            QCOMPARE(catalogue.lookUp("zulu"), "Letzte: äöü");
            // msgfmt leaves untranslated entries out by default, so this text is looked up like an
            // absent one.
            QCOMPARE(catalogue.lookUp("Untranslated"), "Untranslated");
            QCOMPARE(catalogue.lookUp("Absent"), "Absent");
            // Sorts behind "zulu", the last entry, so the search has to end properly at the upper
            // edge.
            QCOMPARE(catalogue.lookUp("zzz"), "zzz");
        }
    }

    // Cut anywhere, the catalogue hands the English texts back and reads nothing beyond.
    void translatesNothingFromADamagedFile()
    {
        testing::TemporaryDirectory directory;
        const QByteArray bytes = compiled(directory, "little");
        QVERIFY(!bytes.isEmpty());
        for (qsizetype size = 0; size < bytes.size(); ++size) {
            const CompiledCatalogue cut(bytes.left(size));
            const char* text = cut.lookUp("zulu");
            // Both answers are right, since a short cut may spare this entry. The views compare
            // the characters, not the pointers.
            QVERIFY(std::string_view(text) == "zulu" || std::string_view(text) == "Letzte: äöü");
        }
        QCOMPARE(CompiledCatalogue(QByteArray("not a catalogue at all")).lookUp("Done!"), "Done!");
    }

    void carriesTheWindowsGerman()
    {
        QFile file(QStringLiteral(":/octavel/de.mo"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const CompiledCatalogue german(file.readAll());
        QCOMPARE(german.lookUp("Done!"), "Fertig!");
        QCOMPARE(german.lookUp("No source file given"), "Keine Quell Datei angegeben");
    }
};

} // namespace
} // namespace octavel

QTEST_MAIN(octavel::CompiledCatalogueTest)
#include "compiled_catalogue_test.moc"
