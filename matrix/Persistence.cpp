// Persistence of vectors and matrices: binary records, text lines and string grids.
//
// Binary records are a file format (little-endian singles in the header, then the values in one
// of ten sample formats); the layouts are documented with the declarations in Pellaro.h.
//
// Loading is defensive, because files come from users and from disk: every header field that
// shapes the data (kind, length, rows, columns, sample format) and every enumeration ordinal must
// be a whole number in range, and the whole data block must be present, before anything is
// allocated for it or anything of the object changes. Where the stream can tell how many bytes
// remain, that is checked up front; otherwise the block is read in growing chunks, so memory
// follows the bytes actually there. The values are read into a fresh object whose storage is
// then handed over, so a failure at any point leaves the target as it was.
//
// Text and grid parsing likewise parse everything into scratch storage first and write the
// target only when every field converted.
#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <istream>
#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <unistd.h>

#include <tesmora/NumberFormat.h>
#include <tesmora/Pellaro.h>
#include <tesmora/StringGrid.h>
#include <tesmora/Strings.h>
#include "detail/SampleFormat.h"

namespace Tesmora {

namespace {

constexpr std::size_t VecHeaderBytes = 44;
constexpr int VecHeaderSingles = 11;
constexpr std::size_t MtxHeaderBytes = 104;
constexpr int MtxHeaderSingles = 26;
// Every whole number up to 2^24 is exact in a single; larger lengths, rows and columns cannot be
// stored, and a header claiming one was not written by this format's writer.
constexpr long long MaxHeaderInteger = 1LL << 24;
constexpr long long MaxDoubles = MaxDoubleCount;

const char* const VecReadError = "Error reading stream!";
const char* const MtxReadError = "TMtx: Error reading stream!";
const char* const VecWriteError = "Error writing stream!";
const char* const MtxWriteError = "TMtx: Error writing stream!";

std::string SingleText(float Value) {
    char Text[32];
    const auto Res = std::to_chars(Text, Text + sizeof Text, static_cast<double>(Value));
    return std::string(Text, Res.ptr);
}

// The header field at Index as a whole number in [Lo, Hi]; otherwise raises naming the field.
long long HeaderInteger(const float* Singles, int Index, const char* Name, long long Lo, long long Hi,
                        const char* Prefix) {
    const double v = Singles[Index];
    const bool Whole = std::isfinite(v) && v == std::trunc(v);
    if (!Whole || v < static_cast<double>(Lo) || v > static_cast<double>(Hi))
        ERaise(std::string(Prefix) + " Invalid header: " + Name + " = " + SingleText(Singles[Index]));
    return static_cast<long long>(v);
}

// Bytes left in Stream after its position, or -1 when the stream cannot tell (a pipe).
std::int64_t BytesRemaining(std::istream& Stream) {
    const std::streampos Here = Stream.tellg();
    if (Here == std::streampos(-1)) {
        Stream.clear(Stream.rdstate() & ~std::ios::failbit);
        return -1;
    }
    Stream.seekg(0, std::ios::end);
    const std::streampos End = Stream.tellg();
    Stream.clear(Stream.rdstate() & ~(std::ios::failbit | std::ios::eofbit));
    Stream.seekg(Here);
    if (End == std::streampos(-1) || !Stream) {
        Stream.clear(Stream.rdstate() & ~std::ios::failbit);
        return -1;
    }
    return static_cast<std::int64_t>(End - Here);
}

// The data block of a record, known to be complete before anyone allocates for it.
class TDataSource {
public:
    TDataSource(std::istream& Stream, std::uint64_t Bytes, const char* Prefix) : FStream(Stream), FPrefix(Prefix) {
        if (Bytes == 0) return;
        const std::int64_t Remaining = BytesRemaining(Stream);
        if (Remaining >= 0) {
            if (static_cast<std::uint64_t>(Remaining) < Bytes) Short(Bytes, static_cast<std::uint64_t>(Remaining));
            return;
        }
        // The stream cannot tell its size: pull the block in, growing the buffer only as far as
        // data arrives.
        FInMemory = true;
        std::size_t Chunk = 1 << 20;
        while (FMemory.size() < Bytes) {
            const std::size_t Want = static_cast<std::size_t>(std::min<std::uint64_t>(Chunk, Bytes - FMemory.size()));
            const std::size_t Old = FMemory.size();
            FMemory.resize(Old + Want);
            Stream.read(reinterpret_cast<char*>(FMemory.data() + Old), static_cast<std::streamsize>(Want));
            const auto Got = static_cast<std::size_t>(Stream.gcount());
            if (Got < Want) Short(Bytes, Old + Got);
            Chunk *= 2;
        }
    }

    // Next N bytes into Dst.
    void Read(void* Dst, std::size_t N) {
        if (N == 0) return;
        if (FInMemory) {
            std::memcpy(Dst, FMemory.data() + FOffset, N);
            FOffset += N;
            return;
        }
        FStream.read(static_cast<char*>(Dst), static_cast<std::streamsize>(N));
        if (static_cast<std::size_t>(FStream.gcount()) != N)
            ERaise(std::string(FPrefix) + " Data block too short: the stream ended early");
    }

    // Next Count stored numbers of Precision into Dst, converted.
    void ReadSamples(TPrecision Precision, std::size_t Count, double* Dst) {
        const std::size_t Size = detail::SampleBytes(Precision);
        if (Precision == prDouble && std::endian::native == std::endian::little) {
            Read(Dst, Count * Size);
            return;
        }
        unsigned char Buffer[1 << 16];
        const std::size_t PerChunk = sizeof Buffer / Size;
        while (Count > 0) {
            const std::size_t n = std::min(Count, PerChunk);
            Read(Buffer, n * Size);
            detail::DecodeSamples(Precision, Buffer, n, Dst);
            Dst += n;
            Count -= n;
        }
    }

private:
    [[noreturn]] void Short(std::uint64_t Expected, std::uint64_t Present) const {
        ERaise(std::string(FPrefix) + " Data block too short: " + std::to_string(Expected) + " bytes expected, " +
               std::to_string(Present) + " present");
    }

    std::istream& FStream;
    const char* FPrefix;
    bool FInMemory = false;
    std::vector<unsigned char> FMemory;
    std::size_t FOffset = 0;
};

// Writes Count doubles as Precision, then Spare zero numbers.
void WriteSamples(std::ostream& Stream, TPrecision Precision, int Rounding, const double* Src, std::size_t Count,
                  std::size_t Spare) {
    const std::size_t Size = detail::SampleBytes(Precision);
    if (Precision == prDouble && std::endian::native == std::endian::little) {
        if (Count > 0) Stream.write(reinterpret_cast<const char*>(Src), static_cast<std::streamsize>(Count * Size));
    } else {
        unsigned char Buffer[1 << 16];
        const std::size_t PerChunk = sizeof Buffer / Size;
        while (Count > 0) {
            const std::size_t n = std::min(Count, PerChunk);
            detail::EncodeSamples(Precision, Rounding, Src, n, Buffer);
            Stream.write(reinterpret_cast<const char*>(Buffer), static_cast<std::streamsize>(n * Size));
            Src += n;
            Count -= n;
        }
    }
    if (Spare > 0) {
        const double Zeros[2] = {0.0, 0.0};
        unsigned char Buffer[2 * sizeof(double)];
        detail::EncodeSamples(Precision, Rounding, Zeros, Spare, Buffer);
        Stream.write(reinterpret_cast<const char*>(Buffer), static_cast<std::streamsize>(Spare * Size));
    }
}

// The header stores lengths, rows and columns as singles, exact up to 2^24.
void CheckVecStorable(int Length) {
    if (Length > MaxHeaderInteger)
        ERaise(std::string(VecWriteError) + " Length " + std::to_string(Length) + " exceeds " +
               std::to_string(MaxHeaderInteger) + ", the largest a header holds");
}

void CheckMtxStorable(int Rows, int Cols) {
    if (Rows > MaxHeaderInteger || Cols > MaxHeaderInteger)
        ERaise(std::string(MtxWriteError) + " Rows or Cols exceeds " + std::to_string(MaxHeaderInteger) +
               ", the largest a header holds");
}

void CheckWriteArguments(TPrecision Precision, int Rounding, const char* Prefix) {
    if (!detail::ValidPrecision(static_cast<long long>(Precision)))
        ERaise(std::string(Prefix) + " Unknown sample format " + std::to_string(static_cast<long long>(Precision)));
    if (Rounding < 0 || Rounding > 3)
        ERaise(std::string(Prefix) + " Unknown rounding selector " + std::to_string(Rounding));
}

std::ifstream OpenForReading(const std::string& FileName) {
    std::ifstream File(FileName, std::ios::binary);
    if (!File) ERaise("Cannot open file \"" + FileName + "\"");
    return File;
}

// Writes one record to FileName (truncated, or appended to) through Write, with DataBytes, the
// bulk of the record, reserved on disk first: the file system then allocates the blocks as one
// extent instead of page by page as the data arrive, which takes about a sixth off saving tens of
// megabytes. A file system that cannot reserve simply allocates as it writes.
template <class F>
void WriteRecordFile(const std::string& FileName, bool Append, std::uint64_t DataBytes, F&& Write) {
    const int Fd = ::open(FileName.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (Append ? O_APPEND : O_TRUNC), 0666);
    if (Fd < 0) ERaise("Cannot create file \"" + FileName + "\"");
    __gnu_cxx::stdio_filebuf<char> Buffer(Fd, std::ios::out | std::ios::binary);  // owns Fd from here
#if defined(__linux__)
    constexpr std::uint64_t ReserveFrom = 1 << 20;
    if (DataBytes >= ReserveFrom) {  // a record's data fit an off_t: at most INT_MAX doubles
        const off_t At = Append ? ::lseek(Fd, 0, SEEK_END) : 0;
        if (At >= 0) (void)::fallocate(Fd, FALLOC_FL_KEEP_SIZE, At, static_cast<off_t>(DataBytes));
    }
#endif
    std::ostream File(&Buffer);
    Write(File);
    File.flush();
    const bool Closed = Buffer.close() != nullptr;
    if (!File || !Closed) ERaise("Error writing file \"" + FileName + "\"");
}

// Batches grid changes into one notification, also when a write fails.
class TGridUpdate {
public:
    explicit TGridUpdate(TStringGrid& Grid) : FGrid(Grid) { FGrid.BeginUpdate(); }
    ~TGridUpdate() { FGrid.EndUpdate(); }
    TGridUpdate(const TGridUpdate&) = delete;
    TGridUpdate& operator=(const TGridUpdate&) = delete;

private:
    TStringGrid& FGrid;
};

class TStringsUpdate {
public:
    explicit TStringsUpdate(TStrings& Strings) : FStrings(Strings) { FStrings.BeginUpdate(); }
    ~TStringsUpdate() { FStrings.EndUpdate(); }
    TStringsUpdate(const TStringsUpdate&) = delete;
    TStringsUpdate& operator=(const TStringsUpdate&) = delete;

private:
    TStrings& FStrings;
};

// Grows Grid to at least Cols x Rows cells.
void EnsureGridSize(TStringGrid& Grid, long long Cols, long long Rows) {
    if (Cols > INT_MAX || Rows > INT_MAX) ERaise("Grid index out of range");
    Grid.SetSize(std::max(Grid.ColCount(), static_cast<int>(Cols)), std::max(Grid.RowCount(), static_cast<int>(Rows)));
}

std::string IntText(long long i) { return std::to_string(i); }

// One grid cell converted as StrToVal does.
double CellValue(const TStringGrid& Grid, long long Col, long long Row) {
    if (Col > INT_MAX || Row > INT_MAX) return StrToVal("");
    return StrToVal(Grid.Cells(static_cast<int>(Col), static_cast<int>(Row)));
}

// ------------------------------------------------------------------ text fields

// Splits Line at Delimiter the way ReadValue walks a line: a delimiter right at the start of a
// field gives an empty field, the text after the last delimiter is a field only when not empty.
template <class F>
void ForEachField(std::string_view Line, std::string_view Delimiter, F&& Visit) {
    std::size_t Pos = 0;
    int k = 0;
    while (Pos < Line.size()) {
        const std::size_t Stop = Line.find(Delimiter, Pos);
        if (Stop == std::string_view::npos) {
            Visit(k, Line.substr(Pos));
            return;
        }
        Visit(k, Line.substr(Pos, Stop - Pos));
        Pos = Stop + Delimiter.size();
        ++k;
    }
}

int FieldCount(std::string_view Line, std::string_view Delimiter) {
    int n = 0;
    ForEachField(Line, Delimiter, [&](int, std::string_view) { ++n; });
    return n;
}

double ParseReal(std::string_view Field) {
    if (Field.empty()) return NAN;
    // Plain numbers with the '.' separator take the direct path; everything else (blanks, signs,
    // the other separator, NAN/INF words, errors) goes through StrToVal and its fallbacks.
    if (DecimalSeparator() == '.') {
        double Value = 0;
        const auto Res = std::from_chars(Field.data(), Field.data() + Field.size(), Value);
        if (Res.ec == std::errc() && Res.ptr == Field.data() + Field.size() && std::isfinite(Value)) return Value;
    }
    return StrToVal(std::string(Field));
}

TCplx ParseCplx(std::string_view Field) {
    if (Field.empty()) return CNAN;
    return StrToCplx(std::string(Field));
}

// Characters in all lines of List.
long long TextSize(const TStrings& List) {
    long long Chars = 0;
    const auto* Lines = dynamic_cast<const TStringList*>(&List);
    for (int i = 0; i < List.Count(); ++i)
        Chars += static_cast<long long>(Lines != nullptr ? Lines->Line(i).size() : List.Get(i).size());
    return Chars;
}

bool LineIsComplex(std::string_view Line) { return Line.find('i') != std::string_view::npos; }

void CheckDelimiter(const std::string& Delimiter) {
    if (Delimiter.empty()) ERaise("StringsToValues: Delimiter is empty");
}

// Parses ListLen lines from ListIndex into Dst (row pitch Pitch elements, Cols columns from Col
// on), complex or real; fields beyond the last column raise.
void ParseLines(const TStrings& List, int ListIndex, int ListLen, int Col, int Cols, bool Complex,
                const std::string& Delimiter, double* Dst, std::size_t Pitch) {
    const auto* Lines = dynamic_cast<const TStringList*>(&List);
    std::string Copy;
    for (int r = 0; r < ListLen; ++r) {
        std::string_view Line;
        if (Lines != nullptr) {
            Line = Lines->Line(ListIndex + r);
        } else {
            Copy = List.Get(ListIndex + r);
            Line = Copy;
        }
        double* Row = Dst + static_cast<std::size_t>(r) * Pitch * (Complex ? 2 : 1);
        ForEachField(Line, Delimiter, [&](int k, std::string_view Field) {
            if (static_cast<long long>(k) + Col > static_cast<long long>(Cols) - 1) ERaise("(k+Col) > (fCols-1)");
            if (Complex) {
                const TCplx z = ParseCplx(Field);
                Row[2 * static_cast<std::size_t>(k)] = z.Re;
                Row[2 * static_cast<std::size_t>(k) + 1] = z.Im;
            } else {
                Row[k] = ParseReal(Field);
            }
        });
    }
}

}  // namespace

// ================================================================== TVec: binary records

void TVec::SaveToStream(std::ostream& Stream, TPrecision Precision, int Rounding) const {
    CheckWriteArguments(Precision, Rounding, VecWriteError);
    CheckVecStorable(FLength);
    unsigned char Header[VecHeaderBytes] = {};
    const float Singles[7] = {FComplex ? 1.0f : 0.0f, static_cast<float>(FLength), 0.0f, ConditionCheck ? 1.0f : 0.0f,
                              static_cast<float>(Precision), 101.0f, 8.0f};
    for (int i = 0; i < 7; ++i) detail::StoreSingle(Singles[i], Header + 4 * i);
    Stream.write(reinterpret_cast<const char*>(Header), VecHeaderBytes);
    // The record carries two spare numbers past the elements, as the storage always has.
    if (FLength > 0) WriteSamples(Stream, Precision, Rounding, Values(), static_cast<std::size_t>(DoubleCount()), 2);
    if (!Stream) ERaise(VecWriteError);
}

TVec& TVec::LoadFromStream(std::istream& Stream) {
    unsigned char Header[VecHeaderBytes];
    Stream.read(reinterpret_cast<char*>(Header), VecHeaderBytes);
    if (static_cast<std::size_t>(Stream.gcount()) != VecHeaderBytes) ERaise(VecReadError);
    float Singles[VecHeaderSingles];
    for (int i = 0; i < VecHeaderSingles; ++i) Singles[i] = detail::LoadSingle(Header + 4 * i);

    const bool AComplex = HeaderInteger(Singles, 0, "Complex", 0, 1, VecReadError) == 1;
    const auto ALength = static_cast<int>(HeaderInteger(Singles, 1, "Length", 0, MaxHeaderInteger, VecReadError));
    const bool ACheck = HeaderInteger(Singles, 3, "ConditionCheck", 0, 1, VecReadError) == 1;
    const auto Precision = static_cast<TPrecision>(HeaderInteger(Singles, 4, "Format", prDouble, prALaw, VecReadError));

    const int k = AComplex ? 2 : 1;
    const std::size_t Numbers = ALength > 0 ? static_cast<std::size_t>(ALength + 2 - (k - 1)) * k : 0;
    TDataSource Source(Stream, Numbers * detail::SampleBytes(Precision), VecReadError);

    TVec Loaded;
    Loaded.Size(ALength, AComplex);
    // The storage keeps two spare elements past Length, room for the record's spare numbers.
    Source.ReadSamples(Precision, Numbers, Loaded.Values());

    std::swap(FBlock, Loaded.FBlock);
    std::swap(FLength, Loaded.FLength);
    std::swap(FComplex, Loaded.FComplex);
    std::swap(FCapacity, Loaded.FCapacity);
    ConditionCheck = ACheck;
    return *this;
}

void TVec::SaveToFile(const std::string& FileName, bool Append) const {
    CheckVecStorable(FLength);  // before the file is created or truncated
    WriteRecordFile(FileName, Append, static_cast<std::uint64_t>(DoubleCount()) * sizeof(double),
                    [&](std::ostream& File) { SaveToStream(File, prDouble, 0); });
}

TVec& TVec::LoadFromFile(const std::string& FileName) {
    std::ifstream File = OpenForReading(FileName);
    return LoadFromStream(File);
}

// ================================================================== TMtx: binary records

void TMtx::SaveToStream(std::ostream& Stream, TPrecision Precision, int Rounding) const {
    CheckWriteArguments(Precision, Rounding, MtxWriteError);
    CheckMtxStorable(FRows, FCols);
    float Singles[MtxHeaderSingles];
    std::fill_n(Singles, MtxHeaderSingles, -1.0f);
    Singles[0] = FComplex ? 1.0f : 0.0f;
    Singles[1] = static_cast<float>(FRows);
    Singles[2] = static_cast<float>(FCols);
    Singles[3] = Quadratic() ? 1.0f : 0.0f;
    Singles[4] = AutoMtxType ? 1.0f : 0.0f;
    Singles[5] = static_cast<float>(EigGenType);
    Singles[6] = static_cast<float>(Balance);
    Singles[7] = ConditionCheck ? 1.0f : 0.0f;
    Singles[8] = static_cast<float>(ConditionNumber);
    Singles[9] = static_cast<float>(Precision);
    Singles[10] = FRefineSolution ? 1.0f : 0.0f;
    Singles[11] = static_cast<float>(TriangleForm);
    Singles[12] = TriangleUnit ? 1.0f : 0.0f;
    Singles[13] = static_cast<float>(SuperDiag);
    Singles[14] = static_cast<float>(SubDiag);
    Singles[15] = 8.0f;
    Singles[16] = 101.0f;
    unsigned char Header[MtxHeaderBytes];
    for (int i = 0; i < MtxHeaderSingles; ++i) detail::StoreSingle(Singles[i], Header + 4 * i);
    Stream.write(reinterpret_cast<const char*>(Header), MtxHeaderBytes);
    WriteSamples(Stream, Precision, Rounding, Values1D(), static_cast<std::size_t>(DoubleCount()), 0);
    if (!Stream) ERaise(MtxWriteError);
}

TMtx& TMtx::LoadFromStream(std::istream& Stream) {
    unsigned char Header[MtxHeaderBytes];
    Stream.read(reinterpret_cast<char*>(Header), MtxHeaderBytes);
    if (static_cast<std::size_t>(Stream.gcount()) != MtxHeaderBytes) ERaise(MtxReadError);
    float S[MtxHeaderSingles];
    for (int i = 0; i < MtxHeaderSingles; ++i) S[i] = detail::LoadSingle(Header + 4 * i);

    const auto* P = MtxReadError;
    const bool AComplex = HeaderInteger(S, 0, "Complex", 0, 1, P) == 1;
    const long long ARows = HeaderInteger(S, 1, "Rows", 0, MaxHeaderInteger, P);
    const long long ACols = HeaderInteger(S, 2, "Cols", 0, MaxHeaderInteger, P);
    const bool AAutoMtxType = HeaderInteger(S, 4, "AutoMtxType", 0, 1, P) == 1;
    const auto AEigGenType = static_cast<TEigGenType>(HeaderInteger(S, 5, "EigGenType", etAzBz, etBAz, P));
    const auto ABalance = static_cast<TBalanceType>(HeaderInteger(S, 6, "Balance", btNone, btFull, P));
    const bool ACheck = HeaderInteger(S, 7, "ConditionCheck", 0, 1, P) == 1;
    const auto ACondition = static_cast<TConditionNumber>(HeaderInteger(S, 8, "ConditionNumber", cnNone, cnNormInf, P));
    const auto Precision = static_cast<TPrecision>(HeaderInteger(S, 9, "Format", prDouble, prALaw, P));
    const bool ARefine = HeaderInteger(S, 10, "RefineSolution", 0, 1, P) == 1;
    const auto ATriangleForm = static_cast<TTriangleForm>(HeaderInteger(S, 11, "TriangleForm", tfLower, tfUpper, P));
    const bool ATriangleUnit = HeaderInteger(S, 12, "TriangleUnit", 0, 1, P) == 1;
    const auto ASuperDiag = static_cast<int>(HeaderInteger(S, 13, "SuperDiag", 0, MaxHeaderInteger, P));
    const auto ASubDiag = static_cast<int>(HeaderInteger(S, 14, "SubDiag", 0, MaxHeaderInteger, P));

    const int k = AComplex ? 2 : 1;
    if (ARows * ACols * k > MaxDoubles)
        ERaise(std::string(P) + " Invalid header: Rows x Cols = " + std::to_string(ARows) + " x " +
               std::to_string(ACols) + " is too large");
    const auto Numbers = static_cast<std::size_t>(ARows * ACols * k);
    TDataSource Source(Stream, Numbers * detail::SampleBytes(Precision), P);

    TMtx Loaded;
    Loaded.Size(static_cast<int>(ARows), static_cast<int>(ACols), AComplex);
    Source.ReadSamples(Precision, Numbers, Loaded.Values1D());
    TakeStorage(Loaded);
    AutoMtxType = AAutoMtxType;
    EigGenType = AEigGenType;
    Balance = ABalance;
    ConditionCheck = ACheck;
    ConditionNumber = ACondition;
    SetRefineSolution(ARefine);
    TriangleForm = ATriangleForm;
    TriangleUnit = ATriangleUnit;
    SuperDiag = ASuperDiag;
    SubDiag = ASubDiag;
    return *this;
}

void TMtx::SaveToFile(const std::string& FileName, bool Append) const {
    CheckMtxStorable(FRows, FCols);  // before the file is created or truncated
    WriteRecordFile(FileName, Append, static_cast<std::uint64_t>(DoubleCount()) * sizeof(double),
                    [&](std::ostream& File) { SaveToStream(File, prDouble, 0); });
}

TMtx& TMtx::LoadFromFile(const std::string& FileName) {
    std::ifstream File = OpenForReading(FileName);
    return LoadFromStream(File);
}

// Takes over Source's values, shape and storage (Source gets this matrix's old storage).
void TMtx::TakeStorage(TMtx& Source) noexcept {
    std::swap(FBlock, Source.FBlock);
    std::swap(FRows, Source.FRows);
    std::swap(FCols, Source.FCols);
    std::swap(FComplex, Source.FComplex);
    std::swap(FActualRows, Source.FActualRows);
    std::swap(FActualCols, Source.FActualCols);
    UpdateFlags();
    Source.UpdateFlags();
}

// ================================================================== TMtx: text lines

void TMtx::ValuesToStrings(TStrings& Strings, const std::string& Delimiter, const std::string& Format,
                           const std::string& ImFormat) const {
    ValuesToStrings(Strings, 0, 0, FRows, FCols, Delimiter, Format, ImFormat);
}

void TMtx::ValuesToStrings(TStrings& Strings, int Row, int Col, int RowCount, int ColCount,
                           const std::string& Delimiter, const std::string& Format, const std::string& ImFormat) const {
    // Checked whatever ConditionCheck says: they keep the reads inside the matrix.
    if (Row < 0 || Col < 0 || RowCount < 0 || ColCount < 0)
        ERaise("TMtx.ValuesToStrings: Row, Col, RowCount and ColCount must not be negative");
    if (static_cast<long long>(Row) + RowCount > FRows) ERaise("TMtx.ValuesToStrings: (Row + RowCount) > FRows");
    if (static_cast<long long>(Col) + ColCount > FCols) ERaise("TMtx.ValuesToStrings: (Col + ColCount) > FCols");
    TStringsUpdate Batch(Strings);
    std::string Line;
    for (int i = Row; i < Row + RowCount; ++i) {
        Line.clear();
        for (int j = Col; j < Col + ColCount; ++j) {
            if (FComplex)
                Line += FormatCplx(CValues1D()[static_cast<std::size_t>(i) * FCols + j], Format, ImFormat);
            else
                Line += FormatFloat(Format, Values1D()[static_cast<std::size_t>(i) * FCols + j]);
            Line += Delimiter;
        }
        Strings.Add(Line);
    }
}

TMtx& TMtx::StringsToValues(const TStrings& List, const std::string& Delimiter) {
    CheckDelimiter(Delimiter);
    const int Lines = List.Count();
    int ACols = 0;
    bool AComplex = false;
    if (Lines > 0) {
        const std::string First = List.Get(0);
        ACols = FieldCount(First, Delimiter);
        AComplex = LineIsComplex(First);
    }
    const int k = AComplex ? 2 : 1;
    // Short lines are padded with NAN, so a long first line over many empty lines would ask for
    // a matrix out of all proportion to its text; such input is refused before allocating.
    const long long Elements = static_cast<long long>(Lines) * ACols;
    if (Elements * k > MaxDoubles || (Elements > (1 << 20) && Elements > 16 * (TextSize(List) + Lines)))
        ERaise("StringsToValues: " + std::to_string(Lines) + " x " + std::to_string(ACols) +
               " values are too many for the text");
    // Parsed into a fresh matrix that takes the place of this one's storage only on success; a
    // short line leaves its missing fields NAN, as empty fields are.
    TMtx Parsed;
    Parsed.Size(Lines, ACols, AComplex);
    std::fill_n(Parsed.Values1D(), Parsed.DoubleCount(), NAN);
    ParseLines(List, 0, Lines, 0, ACols, AComplex, Delimiter, Parsed.Values1D(), static_cast<std::size_t>(ACols));
    TakeStorage(Parsed);
    return *this;
}

TMtx& TMtx::StringsToValues(const TStrings& List, int ListIndex, int ListLen, int Row, int Col,
                            const std::string& Delimiter) {
    CheckDelimiter(Delimiter);
    // Range checks run whatever ConditionCheck says: they keep the writes inside the matrix.
    if (ListIndex < 0 || ListLen < 0 || Row < 0 || Col < 0)
        ERaise("StringsToValues: ListIndex, ListLen, Row and Col must not be negative");
    if (static_cast<long long>(ListIndex) + ListLen > List.Count())
        ERaise("StringsToValues: (ListIndex + ListLen) > List.Count");
    if (static_cast<long long>(Row) + ListLen > FRows) ERaise("StringsToValues: (Row + ListLen) > Rows");
    if (ListLen == 0) return *this;
    if (ConditionCheck && LineIsComplex(List.Get(ListIndex)) != FComplex) ERaise("Complex <> AComplex ");
    if (Col >= FCols) {
        // No column to write to: any field at all is one too many.
        ParseLines(List, ListIndex, ListLen, Col, FCols, FComplex, Delimiter, nullptr, 0);
        return *this;
    }

    // The block the lines cover, starting from the current values so that short lines keep them.
    const int k = FComplex ? 2 : 1;
    const int Width = std::max(FCols - Col, 0);
    std::vector<double> Block(static_cast<std::size_t>(ListLen) * Width * k);
    for (int r = 0; r < ListLen; ++r)
        std::copy_n(Values1D() + (static_cast<std::size_t>(Row + r) * FCols + Col) * k, static_cast<std::size_t>(Width) * k,
                    Block.data() + static_cast<std::size_t>(r) * Width * k);
    ParseLines(List, ListIndex, ListLen, Col, FCols, FComplex, Delimiter, Block.data(), static_cast<std::size_t>(Width));
    for (int r = 0; r < ListLen; ++r)
        std::copy_n(Block.data() + static_cast<std::size_t>(r) * Width * k, static_cast<std::size_t>(Width) * k,
                    Values1D() + (static_cast<std::size_t>(Row + r) * FCols + Col) * k);
    return *this;
}

// ================================================================== grids

void TVec::ValuesToGrid(TStringGrid& Grid, int DstRow, int DstCol, const std::string& Format, bool Headers,
                        bool Vertical) const {
    const int c = FComplex ? 1 : 0;
    if (ConditionCheck) {
        if (Vertical) {
            if (Grid.ColCount() + 1 < 2 + c) ERaise("(Dst.ColCount) < (1+Integer(FComplex))");
            if (Grid.RowCount() + 1 < FLength) ERaise("(Dst.RowCount+1) < fLength");
        } else {
            if (Grid.ColCount() + 1 < FLength) ERaise("(Dst.ColCount+1) < fLength");
            if (Grid.RowCount() + 1 < 2 + c) ERaise("(Dst.RowCount+1) < (2+Integer(FComplex)");
        }
    }
    if (DstRow < 0 || DstCol < 0) ERaise("Grid index out of range");
    const long long h = Headers ? 1 : 0;
    const long long Across = Vertical ? 1 + c : static_cast<long long>(FLength) * (1 + c);
    const long long Down = Vertical ? FLength : 1;
    TGridUpdate Batch(Grid);
    EnsureGridSize(Grid, DstCol + h + Across, DstRow + h + Down);
    if (Headers) {
        if (Vertical) {
            for (int i = 0; i < FLength; ++i) Grid.SetCell(DstCol, DstRow + 1 + i, IntText(i));
            if (FComplex) {
                Grid.SetCell(DstCol + 1, DstRow, "0-Re");
                Grid.SetCell(DstCol + 2, DstRow, "0-Im");
            } else {
                Grid.SetCell(DstCol + 1, DstRow, "0");
            }
        } else {
            Grid.SetCell(DstCol, DstRow + 1, "0");
            for (int i = 0; i < FLength; ++i) {
                if (FComplex) {
                    Grid.SetCell(DstCol + 1 + 2 * i, DstRow, IntText(i) + "-Re");
                    Grid.SetCell(DstCol + 2 + 2 * i, DstRow, IntText(i) + "-Im");
                } else {
                    Grid.SetCell(DstCol + 1 + i, DstRow, IntText(i));
                }
            }
        }
        ++DstRow;
        ++DstCol;
    }
    for (int i = 0; i < FLength; ++i) {
        if (FComplex) {
            const TCplx z = CValues()[i];
            if (Vertical) {
                Grid.SetCell(DstCol, DstRow + i, FormatFloat(Format, z.Re));
                Grid.SetCell(DstCol + 1, DstRow + i, FormatFloat(Format, z.Im));
            } else {
                Grid.SetCell(DstCol + 2 * i, DstRow, FormatFloat(Format, z.Re));
                Grid.SetCell(DstCol + 2 * i + 1, DstRow, FormatFloat(Format, z.Im));
            }
        } else if (Vertical) {
            Grid.SetCell(DstCol, DstRow + i, FormatFloat(Format, Values()[i]));
        } else {
            Grid.SetCell(DstCol + i, DstRow, FormatFloat(Format, Values()[i]));
        }
    }
}

TVec& TVec::GridToValues(const TStringGrid& Grid, int SrcRow, int SrcCol, bool Headers, bool Vertical) {
    if (ConditionCheck) {
        const long long Len = (Vertical ? static_cast<long long>(Grid.RowCount()) - SrcRow
                                        : static_cast<long long>(Grid.ColCount()) - SrcCol) -
                              (Headers ? 1 : 0);
        if (FLength > Len) ERaise("(fLength) > (Len)");
        if (FComplex && Len < 2) ERaise("2 > (Len)");
        if (!FComplex && Len <= 0) ERaise("1 > (Len)");
    }
    if (SrcRow < 0 || SrcCol < 0) ERaise("Grid index out of range");
    const long long Row0 = static_cast<long long>(SrcRow) + (Headers ? 1 : 0);
    const long long Col0 = static_cast<long long>(SrcCol) + (Headers ? 1 : 0);
    std::vector<double> Read(static_cast<std::size_t>(DoubleCount()));
    for (long long i = 0; i < FLength; ++i) {
        if (FComplex) {
            const auto j = static_cast<std::size_t>(2 * i);
            Read[j] = Vertical ? CellValue(Grid, Col0, Row0 + i) : CellValue(Grid, Col0 + 2 * i, Row0);
            Read[j + 1] = Vertical ? CellValue(Grid, Col0 + 1, Row0 + i) : CellValue(Grid, Col0 + 2 * i + 1, Row0);
        } else {
            Read[static_cast<std::size_t>(i)] = Vertical ? CellValue(Grid, Col0, Row0 + i) : CellValue(Grid, Col0 + i, Row0);
        }
    }
    std::copy(Read.begin(), Read.end(), Values());
    return *this;
}

void TMtx::ValuesToGrid(TStringGrid& Grid, int DstRow, int DstCol, const std::string& Format, bool Headers) const {
    const int c = FComplex ? 1 : 0;
    if (ConditionCheck) {
        if (static_cast<long long>(Grid.ColCount()) + 1 < static_cast<long long>(FCols) * (1 + c) + DstCol)
            ERaise("(Dst.ColCount+1) < (Src.Cols*(1+Integer(Src.Complex))+DstCol)");
        if (static_cast<long long>(Grid.RowCount()) + 1 < static_cast<long long>(FRows) + DstRow)
            ERaise("(Dst.RowCount+1) < (Src.Rows+DstRow)");
    }
    if (DstRow < 0 || DstCol < 0) ERaise("Grid index out of range");
    const long long h = Headers ? 1 : 0;
    TGridUpdate Batch(Grid);
    EnsureGridSize(Grid, DstCol + h + static_cast<long long>(FCols) * (1 + c), DstRow + h + FRows);
    if (Headers) {
        for (int i = 0; i < FRows; ++i) Grid.SetCell(DstCol, DstRow + 1 + i, IntText(i));
        for (int j = 0; j < FCols; ++j) {
            if (FComplex) {
                Grid.SetCell(DstCol + 1 + 2 * j, DstRow, IntText(j) + "-Re");
                Grid.SetCell(DstCol + 2 + 2 * j, DstRow, IntText(j) + "-Im");
            } else {
                Grid.SetCell(DstCol + 1 + j, DstRow, IntText(j));
            }
        }
        ++DstRow;
        ++DstCol;
    }
    for (int i = 0; i < FRows; ++i)
        for (int j = 0; j < FCols; ++j) {
            const std::size_t e = static_cast<std::size_t>(i) * FCols + j;
            if (FComplex) {
                Grid.SetCell(DstCol + 2 * j, DstRow + i, FormatFloat(Format, CValues1D()[e].Re));
                Grid.SetCell(DstCol + 2 * j + 1, DstRow + i, FormatFloat(Format, CValues1D()[e].Im));
            } else {
                Grid.SetCell(DstCol + j, DstRow + i, FormatFloat(Format, Values1D()[e]));
            }
        }
}

TMtx& TMtx::GridToValues(const TStringGrid& Grid, int SrcRow, int SrcCol, bool Headers) {
    if (ConditionCheck) {
        if (Headers) {
            if (FCols > static_cast<long long>(Grid.ColCount()) - SrcCol - 1) ERaise("(Cols) > (Src.ColCount-SrcCol-1)");
            if (FRows > static_cast<long long>(Grid.RowCount()) - SrcRow - 1) ERaise("(Rows) > (Src.RowCount-SrcRow-1)");
        } else {
            if (FCols > static_cast<long long>(Grid.ColCount()) - SrcCol) ERaise("(Cols) > (Src.ColCount-SrcCol)");
            if (FRows > static_cast<long long>(Grid.RowCount()) - SrcRow) ERaise("(Rows) > (Src.RowCount-SrcRow)");
        }
    }
    if (SrcRow < 0 || SrcCol < 0) ERaise("Grid index out of range");
    const long long Row0 = static_cast<long long>(SrcRow) + (Headers ? 1 : 0);
    const long long Col0 = static_cast<long long>(SrcCol) + (Headers ? 1 : 0);
    std::vector<double> Read(static_cast<std::size_t>(DoubleCount()));
    for (long long i = 0; i < FRows; ++i)
        for (long long j = 0; j < FCols; ++j) {
            const auto e = static_cast<std::size_t>(i * FCols + j);
            if (FComplex) {
                Read[2 * e] = CellValue(Grid, Col0 + 2 * j, Row0 + i);
                Read[2 * e + 1] = CellValue(Grid, Col0 + 2 * j + 1, Row0 + i);
            } else {
                Read[e] = CellValue(Grid, Col0 + j, Row0 + i);
            }
        }
    std::copy(Read.begin(), Read.end(), Values1D());
    return *this;
}

}  // namespace Tesmora
