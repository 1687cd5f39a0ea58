// The version that start-up reads from the executable, and the identity it
// sets, checked on copies of the program built with different version blocks.
#include "elflayout.h"
#include "fileversion.h"
#include "proberun.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <elf.h>

namespace {

// Checks readFileVersion against three kinds of input: copies of the program built with different
// version blocks; small ELF files written here in all four class and byte-order layouts; and
// damaged files, which must be refused without touching the output. ElfWriter lays out a header, a
// name table, one data section and a three-entry section table, taking field offsets and widths
// from ElfLayout. block() yields a signature followed by 16-bit numbers in the file's byte order.
// The start-up tests run probe builds through runProbe with a private config directory and compare
// the printed key=value lines. settingsSurviveRestart runs one probe three times against the same
// store.
std::wstring widePath(const QString &p_Path)
{
    return p_Path.toStdWString();
}

// A minimal ELF file: a null section, one data section and the section
// name table, laid out in the given class and byte order.
class ElfWriter
{
public:
    // layout is kept by reference, so whatever ElfLayout::of returns has to outlive the writer.
    ElfWriter(bool p_Is64, bool p_BigEndian)
        : layout(ElfLayout::of(p_Is64)), is64(p_Is64), bigEndian(p_BigEndian) {}

    // Order in the file is header, name table, data, then the section table aligned to 8 bytes.
    // Example with a 64-byte header, the name ".quillmere_version" and a 24-byte block: names is
    // 30 bytes, so dataAt is 94, the data ends at 118 and tableAt is 120.
    QByteArray build(const QByteArray &p_SectionName, const QByteArray &p_Data,
                     quint32 p_Type = SHT_PROGBITS) const
    {
        // Offset 0 is the empty name that the null section uses. The section's own name starts at
        // offset 1, and ".shstrtab" starts right after that name's terminator.
        const QByteArray names = QByteArray(1, '\0') + p_SectionName + '\0' + ".shstrtab" + '\0';
        const int namesAt = int(layout.headerSize);
        const int dataAt = namesAt + names.size();
        // Adding 7 and clearing the low three bits rounds up to a multiple of 8, e.g. 118 becomes
        // 120.
        const int tableAt = (dataAt + p_Data.size() + 7) & ~7;
        const int entrySize = int(layout.sectionHeaderSize);

        // The zero fill leaves entry 0 as the null section. Entry 1 is the data and entry 2 is the
        // name table.
        QByteArray file(tableAt + 3 * entrySize, '\0');
        unsigned char *p = reinterpret_cast<unsigned char *>(file.data());
        memcpy(p, ELFMAG, SELFMAG);
        p[EI_CLASS] = is64 ? ELFCLASS64 : ELFCLASS32;
        p[EI_DATA] = bigEndian ? ELFDATA2MSB : ELFDATA2LSB;
        p[EI_VERSION] = EV_CURRENT;
        // e_type follows the identification in both classes.
        put(p + offsetof(Elf64_Ehdr, e_type), 2, ET_EXEC);
        // The section table offset is 4 bytes wide in 32-bit files and 8 in 64-bit ones, so its
        // width comes from the layout.
        put(p + layout.tableAt, layout.addressSize, quint64(tableAt));
        put(p + layout.entrySizeAt, 2, quint64(entrySize));
        // Three entries: null, data, names.
        put(p + layout.countAt, 2, 3);
        // Index 2 names the name table, matching the entry written last below.
        put(p + layout.namesIndexAt, 2, 2);
        memcpy(p + namesAt, names.constData(), size_t(names.size()));
        memcpy(p + dataAt, p_Data.constData(), size_t(p_Data.size()));
        // Name offset 1 points just past the leading zero of names, at p_SectionName.
        putSection(p + tableAt + entrySize, 1, p_Type, dataAt, p_Data.size());
        // Skips the leading zero, the section name and its terminator, landing on ".shstrtab".
        putSection(p + tableAt + 2 * entrySize, 1 + p_SectionName.size() + 1, SHT_STRTAB,
                   namesAt, names.size());
        return file;
    }

    // The block of ours: signature, file version, product version.
    QByteArray block(const QByteArray &p_Signature, const QVector<quint16> &p_Numbers) const
    {
        QByteArray data = p_Signature;
        for (quint16 number : p_Numbers) {
            unsigned char bytes[2];
            // Each number is stored in the file's byte order, so a reader has to honour EI_DATA to
            // get it back.
            put(bytes, 2, number);
            data.append(reinterpret_cast<const char *>(bytes), 2);
        }
        return data;
    }

private:
    void putSection(unsigned char *p, quint32 p_Name, quint32 p_Type, quint64 p_Offset,
                    quint64 p_Size) const
    {
        put(p + layout.nameAt, 4, p_Name);
        put(p + layout.typeAt, 4, p_Type);
        put(p + layout.offsetAt, layout.addressSize, p_Offset);
        put(p + layout.sizeAt, layout.addressSize, p_Size);
    }

    // An unsigned number of the given width in the file's byte order.
    void put(unsigned char *p, size_t p_Bytes, quint64 p_Value) const
    {
        // Byte i carries bits 8i to 8i+7, and big-endian files store it from the far end. Example:
        // 345 (0x0159) in two bytes is 59 01 little-endian and 01 59 big-endian.
        for (size_t i = 0; i < p_Bytes; ++i)
            p[bigEndian ? p_Bytes - 1 - i : i] = static_cast<unsigned char>(p_Value >> (8 * i));
    }

    const ElfLayout &layout;
    bool is64;
    bool bigEndian;
};

// The tests compare this text, so sentinel parts that were left untouched show up as they were
// set.
QString versionText(const FileVersion &v)
{
    return QString("%1.%2.%3.%4").arg(v.major).arg(v.minor).arg(v.build).arg(v.revision);
}

} // namespace

class TestFileVersion : public QObject
{
    Q_OBJECT

private slots:
    void readsBuiltExecutables_data();
    void readsBuiltExecutables();
    void readsEveryElfLayout_data();
    void readsEveryElfLayout();
    void rejectsDamagedFiles_data();
    void rejectsDamagedFiles();
    void startupIdentity_data();
    void startupIdentity();
    void exitCodeIsTheLoopsResult();
    void settingsSurviveRestart();

private:
    QProcessEnvironment probeEnvironment(const QString &p_ConfigHome) const;
    // Holds the files the layout and damage tests write; it is removed with the test object.
    QTemporaryDir scratch;
};

void TestFileVersion::readsBuiltExecutables_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("version");

    // A read with no block must return false and leave all four parts at the -1 they start with.
    QTest::newRow("no block") << QString(QM_PROBE_NOBLOCK) << false << "-1.-1.-1.-1";
    QTest::newRow("file 3.12.0.7, product 4.0.0.0") << QString(QM_PROBE_3_12) << true << "3.12.0.7";
    QTest::newRow("1.2.0.0") << QString(QM_PROBE_1_2) << true << "1.2.0.0";
    QTest::newRow("65535 parts") << QString(QM_PROBE_65535) << true << "65535.65535.0.65535";
    QTest::newRow("leading zeros, 1.010.0.09") << QString(QM_PROBE_ZEROS) << true << "1.10.0.9";
    // The real program has to carry a block matching the version it was built with.
    QTest::newRow("the program itself") << QString(QM_PROGRAM) << true << QString(QM_PROGRAM_VERSION);
}

void TestFileVersion::readsBuiltExecutables()
{
    QFETCH(QString, program);
    QFETCH(bool, found);
    QFETCH(QString, version);

    // Starting at -1 lets the "no block" row see whether a failed read left the output alone.
    FileVersion fileVersion = { -1, -1, -1, -1 };
    const std::wstring path = widePath(program);
    QCOMPARE(readFileVersion(path.c_str(), fileVersion), found);
    QCOMPARE(versionText(fileVersion), version);
}

void TestFileVersion::readsEveryElfLayout_data()
{
    QTest::addColumn<bool>("is64");
    QTest::addColumn<bool>("bigEndian");

    QTest::newRow("64-bit little-endian") << true << false;
    QTest::newRow("64-bit big-endian") << true << true;
    QTest::newRow("32-bit little-endian") << false << false;
    QTest::newRow("32-bit big-endian") << false << true;
}

void TestFileVersion::readsEveryElfLayout()
{
    QFETCH(bool, is64);
    QFETCH(bool, bigEndian);

    const ElfWriter writer(is64, bigEndian);
    const QString path = scratch.filePath(QString("layout-%1-%2").arg(is64).arg(bigEndian));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(writer.build(".quillmere_version",
                            writer.block("QMVERSN1", { 2, 10, 0, 345, 9, 9, 9, 9 })));
    file.close();

    FileVersion fileVersion = { 0, 0, 0, 0 };
    const std::wstring wide = widePath(path);
    QVERIFY(readFileVersion(wide.c_str(), fileVersion));
    QCOMPARE(versionText(fileVersion), QString("2.10.0.345"));
}

void TestFileVersion::rejectsDamagedFiles_data()
{
    QTest::addColumn<QByteArray>("content");

    // A real probe build is the base for the damaged copies. Its size check keeps the 40-byte,
    // header-sized and half-file cuts true truncations.
    QFile programFile(QM_PROBE_3_12);
    QVERIFY(programFile.open(QIODevice::ReadOnly));
    const QByteArray program = programFile.readAll();
    QVERIFY(program.size() > 4096);

    // The block itself is found by its contents here, only to damage it.
    const int blockAt = program.indexOf(QByteArray("QMVERSN1\x03\x00\x0c\x00\x00\x00\x07\x00", 16));
    QVERIFY(blockAt > 0);
    QByteArray foreignBlock = program;
    // Only the last signature byte changes, so section and size stay valid and only the signature
    // check can refuse it.
    foreignBlock.replace(blockAt, 8, "QMVERSN2");

    // The copies are patched through the 64-bit header layout. header keeps pointing into the
    // unpatched original.
    const Elf64_Ehdr *header = reinterpret_cast<const Elf64_Ehdr *>(program.constData());
    QByteArray farTable = program;
    // Puts the table so near the top of the offset range that offset plus table size overflows a
    // 64-bit sum.
    reinterpret_cast<Elf64_Ehdr *>(farTable.data())->e_shoff = Elf64_Off(-1) - 8;
    QByteArray manySections = program;
    // 65520 entries, far more than the file's bytes can hold.
    reinterpret_cast<Elf64_Ehdr *>(manySections.data())->e_shnum = 0xfff0;
    QByteArray badNames = program;
    // An index three past the last section.
    reinterpret_cast<Elf64_Ehdr *>(badNames.data())->e_shstrndx = header->e_shnum + 3;
    QByteArray tinyEntries = program;
    // Eight bytes is smaller than a section header entry in either class.
    reinterpret_cast<Elf64_Ehdr *>(tinyEntries.data())->e_shentsize = 8;
    QByteArray badClass = program;
    // Neither ELFCLASS32 (1) nor ELFCLASS64 (2).
    badClass[EI_CLASS] = 7;

    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("text file") << QByteArray("<?xml version=\"1.0\"?><catalog/>\n");
    QTest::newRow("ELF magic only") << QByteArray(ELFMAG);
    QTest::newRow("header cut short") << program.left(40);
    QTest::newRow("header only") << program.left(sizeof(Elf64_Ehdr));
    QTest::newRow("half the file") << program.left(program.size() / 2);
    QTest::newRow("last byte missing") << program.left(program.size() - 1);
    QTest::newRow("section table beyond the end") << farTable;
    QTest::newRow("more sections than the file holds") << manySections;
    QTest::newRow("name table index out of range") << badNames;
    QTest::newRow("section entries too small") << tinyEntries;
    QTest::newRow("unknown class") << badClass;
    QTest::newRow("foreign block of the same name") << foreignBlock;

    const ElfWriter writer(true, false);
    const QByteArray block = writer.block("QMVERSN1", { 3, 1, 0, 0, 3, 1, 0, 0 });
    // SHT_NOBITS marks a section that occupies no bytes in the file, whatever size its entry
    // states.
    QTest::newRow("block without data") << writer.build(".quillmere_version", block, SHT_NOBITS);
    // 20 bytes is the 8-byte signature plus six numbers, two short of the eight the block holds.
    QTest::newRow("block too short") << writer.build(".quillmere_version", block.left(20));
    // The name is one letter short of the section's real name.
    QTest::newRow("section of another name") << writer.build(".quillmere_versio", block);
}

void TestFileVersion::rejectsDamagedFiles()
{
    QFETCH(QByteArray, content);

    // Each row writes to a file named after its tag, so no two rows share a file.
    const QString path = scratch.filePath(QTest::currentDataTag());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    // Distinct sentinels show that a refused file leaves every part as it was.
    FileVersion fileVersion = { 5, 6, 7, 8 };
    const std::wstring wide = widePath(path);
    QVERIFY(!readFileVersion(wide.c_str(), fileVersion));
    QCOMPARE(versionText(fileVersion), QString("5.6.7.8"));
}

// Runs probes headless and points their config home at p_ConfigHome, so each test gets a fresh
// settings store. The probe variables are removed from the inherited environment, so a run sees
// only what the test adds.
QProcessEnvironment TestFileVersion::probeEnvironment(const QString &p_ConfigHome) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CONFIG_HOME", p_ConfigHome);
    environment.remove("QM_PROBE_GEOMETRY");
    environment.remove("QM_PROBE_EXIT");
    return environment;
}

void TestFileVersion::startupIdentity_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("version");

    QTest::newRow("no block") << QString(QM_PROBE_NOBLOCK) << "1.0.0.0";
    QTest::newRow("file 3.12.0.7, product 4.0.0.0") << QString(QM_PROBE_3_12) << "3.12.0.7";
    QTest::newRow("1.2.0.0") << QString(QM_PROBE_1_2) << "1.2.0.0";
    QTest::newRow("65535 parts") << QString(QM_PROBE_65535) << "65535.65535.0.65535";
    QTest::newRow("leading zeros, 1.010.0.09") << QString(QM_PROBE_ZEROS) << "1.10.0.9";
}

void TestFileVersion::startupIdentity()
{
    QFETCH(QString, program);
    QFETCH(QString, version);

    QTemporaryDir config;
    // A file named on the command line is not opened.
    const QStringList arguments = { QUILLMERE_TEST_DATA "/mainwindow/catalog.xml" };
    int exitCode = -1;
    // The catalog argument is passed so the probe proves start-up ignores it; subwindows must stay
    // 0 below.
    const QMap<QString, QString> values = runProbe(program, probeEnvironment(config.path()),
                                                   arguments, &exitCode);
    QCOMPARE(exitCode, 0);
    QCOMPARE(values.value("version"), version);
    // The version has to appear as whole element text in the label, between a '>' and the
    // following '<'.
    QVERIFY2(values.value("about").contains(">" + version + "<"), qPrintable(values.value("about")));
    QCOMPARE(values.value("name"), QString("Quillmere"));
    QCOMPARE(values.value("organization"), QString("Tolvastra"));
    QCOMPARE(values.value("domain"), QString("tolvastra.example"));
    QCOMPARE(values.value("title"), QString("Quillmere"));
    QCOMPARE(values.value("visible"), QString("1"));
    QCOMPARE(values.value("subwindows"), QString("0"));
    QCOMPARE(values.value("icon"), QString("1"));
}

void TestFileVersion::exitCodeIsTheLoopsResult()
{
    QTemporaryDir config;
    QProcessEnvironment environment = probeEnvironment(config.path());
    environment.insert("QM_PROBE_EXIT", "7");
    int exitCode = -1;
    // Exit code 7 comes only from QM_PROBE_EXIT, which shows that the program returns the loop's
    // result.
    runProbe(QM_PROBE_NOBLOCK, environment, {}, &exitCode);
    QCOMPARE(exitCode, 7);
}

void TestFileVersion::settingsSurviveRestart()
{
    QTemporaryDir config;
    QProcessEnvironment environment = probeEnvironment(config.path());

    int exitCode = -1;
    QMap<QString, QString> first = runProbe(QM_PROBE_NOBLOCK, environment, {}, &exitCode);
    QCOMPARE(exitCode, 0);
    // section(',', 2) keeps width and height. The first run has no stored geometry, so the form's
    // 922x617 applies.
    QCOMPARE(first.value("geometry").section(',', 2), QString("922,617"));

    // The second run sets this geometry just before quitting, and the program stores it as it
    // exits.
    environment.insert("QM_PROBE_GEOMETRY", "40,50,600,400");
    runProbe(QM_PROBE_NOBLOCK, environment, {}, &exitCode);
    QCOMPARE(exitCode, 0);

    // Written when the program quit, under exactly two keys.
    QSettings store(config.filePath("Tolvastra/Quillmere.conf"), QSettings::IniFormat);
    // Geometry and state are the only keys; any other key written at quit fails the test.
    QCOMPARE(store.allKeys(), QStringList({ "Quillmere/mainwindow/geometry",
                                            "Quillmere/mainwindow/state" }));

    environment.remove("QM_PROBE_GEOMETRY");
    const QMap<QString, QString> next = runProbe(QM_PROBE_NOBLOCK, environment, {}, &exitCode);
    // The third run, without the variable, has to restore exactly what the second run stored.
    QCOMPARE(next.value("geometry"), QString("40,50,600,400"));
}

// A QCoreApplication is enough here, since all GUI work happens in the probe processes.
QTEST_GUILESS_MAIN(TestFileVersion)
#include "test_fileversion.moc"
