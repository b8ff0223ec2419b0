// The CSV reader of the ad listing: documents to fields, line by line, and again after a rewind.
#include <gtest/gtest.h>

#include "ads/csv.h"
#include "temp_dir.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::vector<std::string>>;

Lines read_all(CSVParseContext *c)
{
    Lines out;
    int n;
    while ((n = csv_next(c)) > 0) {
        EXPECT_EQ(n, c->iFields);
        std::vector<std::string> line;
        for (int i = 0; i < n; i++)
            line.push_back(c->pFieldPtrs[i]);
        out.push_back(line);
    }
    EXPECT_EQ(csv_next(c), 0);  // stays at the end
    return out;
}

struct Doc {
    const char *name;
    std::string text;
    Lines lines;
};

TEST(Csv, DocumentsSplitIntoFieldsAndReadTheSameAfterARewind)
{
    const std::vector<Doc> docs = {
        {"LF", "a,b,c\n", {{"a", "b", "c"}}},
        {"CR LF keeps the CR", "a,b,c\r\nd,e,f\r\n", {{"a", "b", "c\r"}, {"d", "e", "f\r"}}},
        {"last line without a line end", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"only skipped lines", "#x,y\n\r\n\n#z", {}},
        {"comments, CR-led and empty lines between", "#c\nx\n\n\r,skip\n y,z\n", {{"x"}, {" y", "z"}}},
        {"one letter", "q", {{"q"}}},
        {"a single comma", ",\n", {{"", ""}}},
        {"empty fields", "a,,b,\n", {{"a", "", "b", ""}}},
        {"comma at the end without LF", "a,", {{"a", ""}}},
        {"a zero byte splits like a comma", std::string("a\0b,c\n", 6), {{"a", "b", "c"}}},
        {"many fields grow the array", "1,2,3,4,5,6,7,8,9\n", {{"1", "2", "3", "4", "5", "6", "7", "8", "9"}}},
        {"a bare LF in the middle of a field ends the line", "a\nb", {{"a"}, {"b"}}},
    };
    for (const Doc &d : docs) {
        SCOPED_TRACE(d.name);
        // The caller's block is exactly the document: ASan sees any write past the copy.
        std::vector<unsigned char> block(d.text.begin(), d.text.end());
        const std::vector<unsigned char> before = block;
        CSVParseContext *c = csv_begin(block.data(), block.size());
        ASSERT_NE(c, nullptr);
        Lines first = read_all(c);
        EXPECT_EQ(first, d.lines);
        EXPECT_EQ(csv_rewind(c), c);
        EXPECT_EQ(read_all(c), first);
        // A rewind half-way through reads the whole document again too.
        csv_rewind(c);
        csv_next(c);
        csv_rewind(c);
        EXPECT_EQ(read_all(c), first);
        csv_destroy(c);
        EXPECT_EQ(block, before);
    }
}

class CsvFile : public InTempDir {};

TEST_F(CsvFile, FilesOfAnySizeAreReadWhole)
{
    std::string text;
    for (int i = 0; i < 300; i++)
        text += "http://h/p" + std::to_string(i) + ".png,http://v/" + std::to_string(i) + ",1.0\n";
    ASSERT_GT(text.size(), 3 * 1024u);
    FILE *f = fopen("ads.csv", "wb");
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    CSVParseContext *c = csv_open("ads.csv");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->iDocSize, text.size());
    Lines lines = read_all(c);
    ASSERT_EQ(lines.size(), 300u);
    EXPECT_EQ(lines[299], (std::vector<std::string>{"http://h/p299.png", "http://v/299", "1.0"}));
    csv_destroy(c);

    fclose(fopen("empty.csv", "wb"));
    c = csv_open("empty.csv");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(csv_next(c), 0);
    csv_destroy(c);
}

// The listing copy is read only from a regular file and never past its bound: a FIFO, a
// device such as /dev/zero, or a file longer than the bound gives nothing, at once.
TEST_F(CsvFile, ReadsAreBoundedAndOnlyFromPlainFiles)
{
    alarm(10);  // a blocked or endless read ends the run rather than holding it
    const std::string row = "http://h/p.png,http://v/1,1.0\n";
    std::string at_bound;
    while (at_bound.size() + row.size() <= CSV_MAX_DOC_BYTES) at_bound += row;
    at_bound.append(CSV_MAX_DOC_BYTES - at_bound.size(), '#');
    ASSERT_EQ(mkfifo("fifo.csv", 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", "zero.csv"), 0);
    const struct {
        const char *name;
        std::string text;  // written when not empty
        bool read;
    } cases[] = {
        {"at_bound.csv", at_bound, true},
        {"past_bound.csv", at_bound + "#", false},
        {"fifo.csv", "", false},
        {"zero.csv", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.text.empty()) {
            FILE *f = fopen(c.name, "wb");
            fwrite(c.text.data(), 1, c.text.size(), f);
            fclose(f);
            CSVParseContext *m = csv_begin(c.text.data(), c.text.size());
            EXPECT_EQ(m != nullptr, c.read);
            csv_destroy(m);
        }
        CSVParseContext *ctx = csv_open(c.name);
        EXPECT_EQ(ctx != nullptr, c.read);
        if (ctx) {
            EXPECT_EQ(ctx->iDocSize, CSV_MAX_DOC_BYTES);
        }
        csv_destroy(ctx);
    }
    alarm(0);
}

TEST(Csv, MissingInputsGiveNothing)
{
    EXPECT_EQ(csv_open("/nonexistent/ads.csv"), nullptr);
    EXPECT_EQ(csv_begin(nullptr, 4), nullptr);
    EXPECT_EQ(csv_begin("abc", 0), nullptr);
    EXPECT_EQ(csv_next(nullptr), 0);
    EXPECT_EQ(csv_rewind(nullptr), nullptr);
    csv_destroy(nullptr);
}

} // namespace
