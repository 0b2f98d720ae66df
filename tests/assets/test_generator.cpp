// The generator: it reproduces the committed files from the committed sources, and a bad
// source stops it with a message that names the file.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <filesystem>

#include "assetgen/artwork.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

const fs::path kAssets = BW_ASSET_DIR;

QString q(const fs::path& p) {
    return QString::fromStdString(p.string());
}

// A file that cannot be opened reads as empty bytes, so the file names have to be compared before
// the contents.
QByteArray bytesOf(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Paths are relative to the root and sorted, so two trees compare equal whatever order the
// iterator visits them in. Under kAssets the three folders leave out src, which the generator
// reads and does not write.
QStringList filesUnder(const fs::path& root) {
    QStringList out;
    for (const char* folder : {"pictures", "icons", "shape"}) {
        QDirIterator it(q(root / folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) out << QDir(q(root)).relativeFilePath(it.next());
    }
    out.sort();
    return out;
}

TEST(Generator, ReproducesTheCommittedFilesByteForByte) {
    test::TempDir out;
    assetgen::Artwork(q(kAssets / "src")).writeAll(q(out.path()));
    const QStringList made = filesUnder(out.path());
    // The loop below walks only what was made. Without this stop, a committed file that the
    // generator no longer writes would go unnoticed.
    ASSERT_EQ(made, filesUnder(kAssets)) << "the same set of files";
    for (const QString& file : made)
        EXPECT_TRUE(bytesOf(q(out.path()) + '/' + file) == bytesOf(q(kAssets) + '/' + file))
            << file.toStdString() << " differs from the committed file";
}

// Copies the sources, damages one file and expects the generator to name it.
struct BadSource {
    const char* file;
    const char* content;  // nullptr: the file is removed
    const char* message;
};

TEST(Generator, BadSourceStopsItWithAMessageNamingTheFile) {
    const std::vector<BadSource> cases = {
        {"segments/Im_Nemico1A.svg", nullptr, "the source is missing"},
        {"body.svg", nullptr, "the source is missing"},
        {"buttons/Puls_Fire.svg", nullptr, "the source is missing"},
        {"segments/Im_Omino2.svg",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="41" height="42"><rect width="9" height="9"/></svg>)",
         "renders to 41 x 42 pixels instead of 40 x 42"},
        {"buttons/Puls_Time.svg",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="15"><rect width="9" height="9"/></svg>)",
         "renders to 30 x 15 pixels instead of 30 x 14"},
        {"banner.svg", "not an svg at all", "not a readable SVG"},
        {"segments/Im_TimePP.svg",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="12"></svg>)",
         "draws nothing"},
        {"banner.svg",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="252" height="84"><text y="9">Brindlewick</text></svg>)",
         "sets text in a font; draw its lettering as outlines"},
    };
    for (const BadSource& c : cases) {
        SCOPED_TRACE(c.file);
        // A fresh copy for each case keeps one damaged source from setting off the error expected
        // of the next.
        test::TempDir dir;
        const fs::path src = dir.path() / "src";
        fs::copy(kAssets / "src", src, fs::copy_options::recursive);
        if (c.content == nullptr) {
            fs::remove(src / c.file);
        } else {
            // The file closes at the end of this block, which puts the new content on disk before
            // the generator reads it.
            QFile f(q(src / c.file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.content);
        }
        try {
            // The constructor alone has to refuse the source; writeAll is not reached. An
            // exception of another type passes the catch below and fails the test.
            assetgen::Artwork art(q(src));
            ADD_FAILURE() << "accepted";
        } catch (const assetgen::SourceError& e) {
            const std::string what = e.what();
            // Searching backwards from position 0 can match only at the start, so the message must
            // open with the full path of the damaged copy.
            EXPECT_EQ(what.rfind((src / c.file).string() + ": ", 0), 0u) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
}

// Hiding a button picture shows the body beneath it: the same key, pressed in, so darker.
TEST(Generator, BodyShowsEveryKeyPressedInBeneathItsPicture) {
    const assetgen::Artwork art(q(kAssets / "src"));
    // Mean grey level, 0 to 255. QRect's bottom and right are the last row and column inside it,
    // hence the <= in both loops: top 0 with height 14 gives rows 0 to 13.
    auto lightness = [](const QImage& image, QRect r) {
        long sum = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) sum += qGray(image.pixel(x, y));
        return static_cast<double>(sum) / (r.width() * r.height());
    };
    for (const ButtonInfo& b : kButtons) {
        SCOPED_TRACE(std::string(b.name));
        // The entry's position in kButtons serves as its Button value, so the table must keep the
        // order of the enum. The subtraction needs b to be a reference into the table, not a copy.
        const QImage& rest = art.button(static_cast<Button>(&b - kButtons.data()));
        const QRect r(b.rect.left, b.rect.top, b.rect.width, b.rect.height);
        EXPECT_LT(lightness(art.body(), r), lightness(rest, rest.rect()) - 5);
    }
}

}  // namespace
}  // namespace bw
