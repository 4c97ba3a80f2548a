// Properties of the delimited-text reader for every input, shared by the libFuzzer target and the
// unit test that replays the kept inputs. CheckDelimited returns "" when the input behaved, or
// what went wrong.
//
// The first byte picks the options (delimiter given or detected, decimal comma, comment lines,
// factor columns, header mode); the rest is the text, read with a short line limit so the
// limit's path is reached. A read may fail, but only through the library exception and leaving
// the table as it was; a read that succeeds gives unique, non-empty names, one level list per
// column and codes inside them, the same table from a stream that trickles a few bytes at a time,
// and writing that table and reading it back gives the same names, levels and value bits.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <tesmora/DataTable.h>
#include <tesmora/Exception.h>

namespace Tesmora::FuzzChecks {

// A stream that hands out at most 7 bytes per read, as a slow pipe does.
class TTrickleBuf : public std::streambuf {
public:
    explicit TTrickleBuf(const std::string& Data) : FData(Data) {}

protected:
    int_type underflow() override {
        if (FPos >= FData.size()) return traits_type::eof();
        const std::size_t n = std::min<std::size_t>(7, FData.size() - FPos);
        std::memcpy(FChunk, FData.data() + FPos, n);
        FPos += n;
        setg(FChunk, FChunk, FChunk + n);
        return traits_type::to_int_type(FChunk[0]);
    }

private:
    std::string FData;
    std::size_t FPos = 0;
    char FChunk[7] = {};
};

inline std::vector<std::uint64_t> TableBits(const TDataTable& T) {
    std::vector<std::uint64_t> b;
    for (int i = 0; i < T.Values.Length(); ++i) b.push_back(std::bit_cast<std::uint64_t>(T.Values.Values1D()[i]));
    return b;
}

inline bool SameTable(const TDataTable& A, const TDataTable& B) {
    return A.Names == B.Names && A.Rows() == B.Rows() && A.Cols() == B.Cols() && A.Levels == B.Levels &&
           TableBits(A) == TableBits(B);
}

inline TDelimitedOptions FuzzOptions(std::uint8_t Pick) {
    TDelimitedOptions O;
    O.MaxLineLength = 4096;
    if (Pick & 1) O.Delimiter = ';';
    if (Pick & 2) O.DecimalSeparator = ',';
    if (Pick & 4) O.CommentPrefix = "#";
    if (Pick & 8) O.FactorColumns = {"V1", "b"};
    O.Header = static_cast<TDelimitedHeader>((Pick >> 4) % 3);
    if (Pick & 64) O.MissingValues = {"-", "NA"};
    return O;
}

inline std::string CheckDelimited(const std::uint8_t* Data, std::size_t Size) {
    if (Size == 0) return "";
    const TDelimitedOptions Options = FuzzOptions(Data[0]);
    const std::string Text(reinterpret_cast<const char*>(Data + 1), Size - 1);

    TDataTable Table;
    Table.Names = {"before"};
    Table.Values.SetIt(1, 1, false, {42});
    Table.Levels = {{}};
    const TDataTable Before = Table;
    std::string Outcome = "ok";
    try {
        std::istringstream In(Text);
        ReadDelimited(In, Table, Options);
    } catch (const Exception& E) {
        Outcome = E.what();
        if (!SameTable(Table, Before)) return "a failed read changed the table: " + Outcome;
    }
    // The same outcome when the bytes arrive a few at a time.
    TDataTable Trickled;
    std::string TrickleOutcome = "ok";
    try {
        TTrickleBuf Buf(Text);
        std::istream In(&Buf);
        ReadDelimited(In, Trickled, Options);
    } catch (const Exception& E) {
        TrickleOutcome = E.what();
    }
    if (TrickleOutcome != Outcome) return "a trickling stream reads otherwise: " + Outcome + " | " + TrickleOutcome;
    if (Outcome != "ok") return "";
    if (!SameTable(Trickled, Table)) return "a trickling stream gives another table";

    if (static_cast<int>(Table.Names.size()) != Table.Cols() || static_cast<int>(Table.Levels.size()) != Table.Cols())
        return "names or levels do not match the columns";
    std::set<std::string> Seen;
    for (const auto& Name : Table.Names)
        if (Name.empty() || !Seen.insert(Name).second) return "a name is empty or repeated: " + Name;
    TDelimitedOptions Again = Options;
    Again.FactorColumns.clear();
    for (int c = 0; c < Table.Cols(); ++c) {
        if (!Table.IsFactor(c)) continue;
        Again.FactorColumns.push_back(Table.Names[static_cast<std::size_t>(c)]);
        const double Count = static_cast<double>(Table.Levels[static_cast<std::size_t>(c)].size());
        for (int r = 0; r < Table.Rows(); ++r) {
            const double v = Table.Values.Values(r)[c];
            if (v == v && !(v >= 0 && v < Count && v == static_cast<double>(static_cast<long long>(v))))
                return "a factor code outside its labels";
        }
    }
    // Written and read back: the same table. The text has a header line, whatever the first read
    // decided, and the delimiter the writer chose.
    Again.Header = dhYes;
    Again.Delimiter = Options.Delimiter != 0 ? Options.Delimiter : Options.DecimalSeparator == ',' ? ';' : ',';
    Again.MaxLineLength = TDelimitedOptions{}.MaxLineLength;
    std::stringstream Out;
    TDataTable Back;
    try {
        if (Table.Cols() == 0) return "";
        WriteDelimited(Out, Table, Again);
        ReadDelimited(Out, Back, Again);
    } catch (const Exception& E) {
        return std::string("what was read does not write and read back: ") + E.what();
    }
    if (!SameTable(Back, Table)) return "read, write and read again gives another table";
    return "";
}

}  // namespace Tesmora::FuzzChecks
