/*
 * Checks that GridFileBytes writes a grid as CSV, SSV, TSV, HTML, XML and binary, using one fixed
 * grid that has a heading row, a hidden column and cells with separators, quotes, markup
 * characters and line breaks. Each form is compared byte for byte with the expected text, which is
 * built from shared blocks joined by Lines. The binary form is also read back with ReadGridBinary,
 * both with and without the heading row. Text forms leave out the hidden column, while XML and
 * binary keep it.
 */
#include "ui/grid_export.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace velmora {
namespace {

// Joins the lines with CRLF and puts none before the first, so Lines({"a", "b"}) gives "a\r\nb".
// Because blocks built by Lines can be nested, each block boundary also gets exactly one CRLF.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\r\n") + line;
  return text;
}

// A heading row over two data rows; the third column is hidden.
struct KeyValueGrid {
  TkxCollectionGridColumns columns;
  TkxGridCells cells;
  KeyValueGrid() {
    // The HTML output shows what these entries decide: the third column (false in the fourth
    // field) is left out, and "Value" has a centred heading but right-aligned data.
    columns.Items = {{0, "Key", "", true, false, TGridAlignment::Left, TGridAlignment::Left},
                     {0, "Value", "", true, false, TGridAlignment::Center, TGridAlignment::Right},
                     {0, "Note", "", false, false, TGridAlignment::Left, TGridAlignment::Left}};
    cells.Resize(3, 3);
    cells.FixedRows = 1;
    const char* texts[3][3] = {
        {"Key", "Value", "Note"}, {"a & b", "", "n<1>"}, {" say \"hi\", ok ", "line1\r\nline2\nx", "q\""}};
    for (int row = 0; row < 3; ++row) {
      // Cell takes the column first, then the row, so texts[row][col] fills each row left to
      // right.
      for (int col = 0; col < 3; ++col) cells.Cell(col, row) = texts[row][col];
    }
  }
  std::string Bytes(TGridFileType type, bool fixed_info, TGridSaveCellProc on_save = nullptr) const {
    // The path only matters for HTML: its file name without the last extension, "report.data",
    // becomes the page title.
    return GridFileBytes(cells, {type, fixed_info, &columns, std::move(on_save)}, "/tmp/out/report.data.html");
  }
};

TEST(GridExport, SeparatedFormsQuoteOnlyCellsHoldingTheirSeparator) {
  const KeyValueGrid grid;
  // The heading row is written as the first line whether or not fixed_info is set. Each cell is
  // trimmed, " becomes '', and each line break, whether CRLF or a lone LF, becomes two spaces.
  // Only the CSV cell that holds a comma is quoted with ". The hidden Note column is left out.
  EXPECT_EQ(grid.Bytes(TGridFileType::gftCSV, false), "Key,Value\r\na & b,\r\n\"say ''hi'', ok\",line1  line2  x");
  EXPECT_EQ(grid.Bytes(TGridFileType::gftSSV, true), "Key;Value\r\na & b;\r\nsay ''hi'', ok;line1  line2  x");
  EXPECT_EQ(grid.Bytes(TGridFileType::gftTSV, false), "Key\tValue\r\na & b\t\r\nsay ''hi'', ok\tline1  line2  x");

  // Without heading rows there is no header line; a block loses the separators at its
  // very ends only when they are blanks (the tab).
  TkxGridCells bare;
  // The result is two rows of three cells. As TSV the whole block "\tx\t\r\ny\t\t" loses its
  // leading and trailing tabs, which gives "x\t\r\ny". As CSV the commas are not blanks, so they
  // stay.
  bare.Resize(2, 3);
  bare.Cell(1, 0) = "x";
  bare.Cell(0, 1) = "y";
  const TkxCollectionGridColumns none;
  EXPECT_EQ(GridFileBytes(bare, {TGridFileType::gftTSV, false, &none, nullptr}, ""), "x\t\r\ny");
  EXPECT_EQ(GridFileBytes(bare, {TGridFileType::gftCSV, false, &none, nullptr}, ""), ",x,\r\ny,,");
}

// The opening of the page that both HTML cases share.
const std::string kHtmlHead = Lines({
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">",
    "<html>",
    "  <head>",
    "    <meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">",
    "    <meta http-equiv=\"Content-Style-Type\" content=\"text/css\">",
    "    <meta name=\"Generator\" content=\"Harnwick TkxStringGrid - https://www.harnwick.example/\">",
    "    <title>report.data</title>",
    "  </head>",
    "  <body>",
    "    <table width=\"100%\" border=\"1\" cellspacing=\"2\" cellpadding=\"2\" summary=\"Data\">",
});

// Unlike the separated forms, the HTML cells keep their spaces, quotes and line breaks as they
// are. Only & is escaped, an empty cell becomes &nbsp;, and each cell takes the data alignment of
// its column.
const std::string kHtmlDataRows = Lines({
    "      <tr>",
    "        <td align=\"left\">a &amp; b</td>",
    "        <td align=\"right\">&nbsp;</td>",
    "      </tr>",
    "      <tr>",
    "        <td align=\"left\"> say \"hi\", ok </td>",
    "        <td align=\"right\">line1\r\nline2\nx</td>",
    "      </tr>",
    "    </table>",
    "  </body>",
    "</html>",
});

TEST(GridExport, HtmlFormWritesHeadingCellsOnlyWithFixedInfo) {
  const KeyValueGrid grid;
  // Without fixed info the heading row still writes an empty <tr></tr> pair.
  EXPECT_EQ(grid.Bytes(TGridFileType::gftHTML, false), Lines({kHtmlHead, "      <tr>", "      </tr>", kHtmlDataRows}));
  EXPECT_EQ(grid.Bytes(TGridFileType::gftHTML, true),
            Lines({kHtmlHead, "      <tr>", "        <th align=\"left\">Key</th>",
                   "        <th align=\"center\">Value</th>", "      </tr>", kHtmlDataRows}));
}

// The fixed preamble that opens every XML export.
const std::string kXmlCreator = Lines({
    "<?xml version=\"1.0\" ?>",
    "<grid>",
    "  <createdata>",
    "    <generator>",
    "      <name>Harnwick TkxStringGrid</name>",
    "      <version>2005-07-21</version>",
    "      <url>https://www.harnwick.example/</url>",
    "    </generator>",
    "  </createdata>",
    "  <metadata>",
});

// The column list names all three columns, the hidden Note included.
const std::string kXmlColumns = Lines({
    "    <cols>",
    "      <col id=\"Key\"></col>",
    "      <col id=\"Value\"></col>",
    "      <col id=\"Note\"></col>",
    "    </cols>",
    "  </metadata>",
    "  <rows>",
});

TEST(GridExport, XmlFormKeepsHiddenColumnsAndCarriesTheSaveHandlersData) {
  const KeyValueGrid grid;
  // With fixed info the heading row is written like any data row, and the counts cover the whole
  // 3×3 grid. In every cell &, <, > and " become entities, while line breaks stay as they are.
  EXPECT_EQ(grid.Bytes(TGridFileType::gftXML, true), Lines({kXmlCreator,
                                                            "    <fixedinfo>True</fixedinfo>",
                                                            "    <fixedrows>1</fixedrows>",
                                                            "    <fixedcols>0</fixedcols>",
                                                            "    <rowcount>3</rowcount>",
                                                            "    <colcount>3</colcount>",
                                                            kXmlColumns,
                                                            "    <row>",
                                                            "      <col data=\"\">Key</col>",
                                                            "      <col data=\"\">Value</col>",
                                                            "      <col data=\"\">Note</col>",
                                                            "    </row>",
                                                            "    <row>",
                                                            "      <col data=\"\">a &amp; b</col>",
                                                            "      <col data=\"\"></col>",
                                                            "      <col data=\"\">n&lt;1&gt;</col>",
                                                            "    </row>",
                                                            "    <row>",
                                                            "      <col data=\"\"> say &quot;hi&quot;, ok </col>",
                                                            "      <col data=\"\">line1\r\nline2\nx</col>",
                                                            "      <col data=\"\">q&quot;</col>",
                                                            "    </row>",
                                                            "  </rows>",
                                                            "</grid>"}));

  // Without fixed info the heading row is left out and the counts shrink by it.
  const auto on_save = [](int32_t col, int32_t row, std::string& data, std::string& value) {
    // The handler gets each cell's column and row and may set its data attribute and replace its
    // value. For example, row 1 column 0 gets data r1"0, which is written as r1&quot;0. Column 2's
    // value "-" replaces both "n<1>" and "q\"", and the rows keep their grid numbers 1 and 2.
    data = "r" + std::to_string(row) + "\"" + std::to_string(col);
    if (col == 2) value = "-";
  };
  // This output has no fixedrows or fixedcols lines.
  EXPECT_EQ(
      grid.Bytes(TGridFileType::gftXML, false, on_save),
      Lines({kXmlCreator, "    <fixedinfo>False</fixedinfo>", "    <rowcount>2</rowcount>",
             "    <colcount>3</colcount>", kXmlColumns, "    <row>", "      <col data=\"r1&quot;0\">a &amp; b</col>",
             "      <col data=\"r1&quot;1\"></col>", "      <col data=\"r1&quot;2\">-</col>", "    </row>", "    <row>",
             "      <col data=\"r2&quot;0\"> say &quot;hi&quot;, ok </col>",
             "      <col data=\"r2&quot;1\">line1\r\nline2\nx</col>", "      <col data=\"r2&quot;2\">-</col>",
             "    </row>", "  </rows>", "</grid>"}));
}

TEST(GridExport, BinaryFormBytesAndRoundTrip) {
  TkxGridCells small;
  small.Resize(2, 2);
  small.FixedRows = 1;
  small.Cell(0, 0) = "K";
  small.Cell(1, 0) = "V";
  small.Cell(0, 1) = "ab";
  // The expected image is built with an explicit length because it holds zero bytes that would
  // otherwise end the string literal.
  const std::string with_fixed = GridFileBytes(small, {TGridFileType::gftBin, true, nullptr, nullptr}, "");
  EXPECT_EQ(with_fixed, std::string("\x04\0\0\0\x01\0\0\0\x01"
                                    "\x01\0\0\0\0\0\0\0\x02\0\0\0\x02\0\0\0"
                                    "\x01\0\0\0K\x01\0\0\0V\x02\0\0\0ab\0\0\0\0",
                                    45));
  // Without fixed info the counts stay whole but the heading row's cells are not written.
  EXPECT_EQ(GridFileBytes(small, {TGridFileType::gftBin, false, nullptr, nullptr}, ""),
            std::string("\x04\0\0\0\x01\0\0\0\0\x02\0\0\0\x02\0\0\0\x02\0\0\0ab\0\0\0\0", 27));

  const KeyValueGrid grid;
  for (bool fixed_info : {true, false}) {
    TkxGridCells read;
    read.Resize(1, 1);
    read.FixedRows = 1;
    // The heading cell is preset so the fixed_info=false case shows that reading leaves cells the
    // file lacks untouched. "Key" survives, while Value and Note, which lie outside the old 1×1
    // grid, come back empty.
    read.Cell(0, 0) = "Key";
    const std::string bytes = grid.Bytes(TGridFileType::gftBin, fixed_info);
    ASSERT_TRUE(ReadGridBinary(bytes, read)) << fixed_info;
    // Cells are stored row by row, so the first three entries are the heading row.
    EXPECT_EQ(read.Cells, (std::vector<std::string>{"Key", fixed_info ? "Value" : "", fixed_info ? "Note" : "", "a & b",
                                                    "", "n<1>", " say \"hi\", ok ", "line1\r\nline2\nx", "q\""}));
    EXPECT_EQ(read.RowCount, 3);
    EXPECT_EQ(read.FixedRows, 1);

    // A cut-off file leaves the grid as it was.
    TkxGridCells untouched = read;
    // Dropping only the last byte is enough for the read to fail.
    EXPECT_FALSE(ReadGridBinary(std::string_view(bytes).substr(0, bytes.size() - 1), untouched));
    EXPECT_EQ(untouched.Cells, read.Cells);
  }
  // Counts no file of that size can hold are refused rather than allocated.
  EXPECT_FALSE(ReadGridBinary(std::string("\x04\0\0\0\x01\0\0\0\0\xff\xff\xff\x7f\xff\xff\xff\x7f", 17), small));
}

}  // namespace
}  // namespace velmora
