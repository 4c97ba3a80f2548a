// Delimited text files with named columns and missing values: the way a user's own data comes
// into the library, and goes back out.
//
// A table is a real matrix (rows are observations, NAN marks a missing value) with a name per
// column. A column of labels (a factor) holds the codes 0 ... k-1 of its labels, numbered in the
// order they first appear; its Levels list the labels. Everything else is a number.
//
// Reading follows RFC 4180: fields separated by one delimiter character, a field in quotes may
// hold the delimiter, line breaks and doubled quotes (`"a ""b"", c"`). A quoted cell is text as
// it stands: in a factor column it is never a missing value, whatever it says; in a numeric
// column it is read as if it had no quotes. Numbers are read to the nearest double, ties to even,
// in the forms `12`, `+2.5`, `.5`, `5.`, `-0`, `1e-310`, `1E+05`, `Inf`, `-inf`, `0x1A`, `-0x1.8p3`
// (hexadecimal, as C and R read it); blanks around an
// unquoted number are ignored. A value beyond the double range is +-INF, one below the smallest
// subnormal +-0. Blank lines and lines that start with the comment prefix are skipped; line
// numbers in messages count every line of the file from 1.
//
// A read either succeeds or leaves the table as it was: the values are parsed into storage of
// the reader's own, and only a complete result replaces the table's contents.
//
// Writing gives every double in the shortest form that reads back to the same bits, Inf and -Inf
// as "Inf" and "-Inf", NAN as the first missing-value token that is not empty ("NA" by default),
// and quotes a name or label when it holds the delimiter, a quote or a line break, has blanks at
// either end, could be read as a number or a missing value, or starts the comment prefix. Reading
// what WriteDelimited wrote, with the same options, gives the same table.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include <tesmora/Pellaro.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// Whether the first line of a delimited file names the columns.
enum TDelimitedHeader {
    dhDetect,  ///< a first line with a field that is not a number (or is quoted) is the header
    dhYes,     ///< the first line is the header
    dhNo       ///< every line is data; the columns are called V1, V2, ...
};

/// How ReadDelimited and WriteDelimited read and write the text.
struct TDelimitedOptions {
    /// Field delimiter; 0 detects it among comma, tab and semicolon from the first lines
    /// (writing: 0 is a comma).
    char Delimiter = 0;
    /// Whether the first line names the columns (writing: always a header line unless dhNo).
    TDelimitedHeader Header = dhDetect;
    /// '.' or ','; ',' only when the delimiter is not a comma.
    char DecimalSeparator = '.';
    /// The quote character of RFC 4180 quoting.
    char Quote = '"';
    /// Cells that mean "missing" (compared exactly, after blanks around them are removed).
    std::vector<std::string> MissingValues = {"", "NA", "N/A", "NaN", "nan", "null"};
    /// Lines that start with this text are skipped; empty: no comment lines.
    std::string CommentPrefix;
    /// Columns, by name, that hold labels rather than numbers.
    std::vector<std::string> FactorColumns;
    /// The longest line (record) in bytes that is read; a longer one is refused before it is
    /// held in memory.
    std::size_t MaxLineLength = std::size_t{64} << 20;
};

/// A table of named columns: numbers, with NAN for missing values, and factor codes.
struct TDataTable {
    /// One name per column, unique and not empty after a read.
    std::vector<std::string> Names;
    /// Rows are observations, columns as Names; real; NAN marks a missing value.
    TMtx Values;
    /// Per column its labels in order of first appearance when it is a factor; empty for a
    /// numeric column (and may be empty altogether when no column is a factor).
    std::vector<std::vector<std::string>> Levels;
    /// What a read changed without refusing the file (renamed columns).
    std::vector<std::string> Warnings;

    /// Number of rows (observations).
    int Rows() const noexcept { return Values.Rows(); }
    /// Number of columns.
    int Cols() const noexcept { return Values.Cols(); }
    /// Position of the column called Name, or -1.
    int IndexOf(const std::string& Name) const;
    /// True when column Col has labels.
    bool IsFactor(int Col) const noexcept;
    /// The text of cell (Row, Col) as WriteDelimited writes it, but "" for a missing value.
    std::string CellText(int Row, int Col) const;
    /// Copies the columns called ColumnNames, in that order, into Res (rows as the table's);
    /// returns Res.
    /// Raises "TDataTable.Select: no column is called \"name\"" (Res unchanged then).
    /// NaN cells are copied as they are.
    const TMtx& Select(const std::vector<std::string>& ColumnNames, TMtx& Res) const;
    /// Copies the column called Name into Res and returns it; raises as Select does.
    /// NaN cells are copied as they are.
    const TVec& Column(const std::string& Name, TVec& Res) const;
    /// Empties the table.
    void Clear();
};

/// Reads a delimited text file into Table.
/// FileName: the file, UTF-8 with or without a byte-order mark, LF or CRLF line ends.
/// Table: receives names, values, levels and warnings; unchanged when the read fails.
/// Options: delimiter, header, decimal separator, quote, missing values, comments, factors.
/// Raises "ReadDelimited: ..." naming the path and the system's reason when the file cannot be
/// opened, and the line (and column) when the text cannot be read: a cell of a numeric column
/// that is not a number, a line with another number of fields than the first, an unclosed quote,
/// a zero byte or text that is not UTF-8, a line longer than Options.MaxLineLength, more values
/// than a matrix holds, a factor column that the file does not have.
/// An empty cell or a missing-value token (NA, N/A, NaN, nan, null, or those of Options) becomes
/// NAN, and so does a NaN text that is not a token (NAN, -nan).
void ReadDelimited(const std::string& FileName, TDataTable& Table, const TDelimitedOptions& Options = {});
/// Reads delimited text from Stream into Table, as the file form does.
/// Missing values become NAN as with the file form.
void ReadDelimited(std::istream& Stream, TDataTable& Table, const TDelimitedOptions& Options = {});

/// Writes Table as delimited text, a header line first unless Options.Header is dhNo.
/// FileName: the file, replaced. Raises "WriteDelimited: ..." when it cannot be written
/// (the path and the system's reason), and when Table does not hold together: as many names as
/// columns, levels for no column or every column, a complex matrix, a factor cell that is not a
/// code of its labels.
/// A NaN is written as the first non-empty missing-value token of Options (NA by default).
void WriteDelimited(const std::string& FileName, const TDataTable& Table, const TDelimitedOptions& Options = {});
/// Writes Table to Stream, as the file form does.
/// A NaN is written as with the file form.
void WriteDelimited(std::ostream& Stream, const TDataTable& Table, const TDelimitedOptions& Options = {});

}  // namespace Tesmora

TESMORA_EXPORT_END
