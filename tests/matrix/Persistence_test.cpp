// Persistence: binary records (layout, every sample format, round trips, defensive loading),
// text lines and string grids.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <tesmora/Pellaro.h>
#include <tesmora/StringGrid.h>
#include <tesmora/Strings.h>
#include "fuzz/FuzzChecks.h"
#include "TestSupport.h"

using namespace Tesmora;
using Tesmora::Testing::RaisedMessage;

// Checks that vectors and matrices survive being written out and read back, as binary records in
// streams and files, as delimited text lines and as cells of a string grid. Helpers build records
// byte by byte, fill objects with bit patterns that are easily lost, and take snapshots of a whole
// object. Round-trip tests save one object, load the result into another and compare the two.
// Tests of bad input take a snapshot, expect an exact message and compare again, so a failed call
// must leave its target as it was. Fuzzer inputs kept on disk are replayed last.
static_assert(std::endian::native == std::endian::little, "the hand-made records below are little-endian");

namespace {

// ------------------------------------------------------------------ building records by hand

template <class T>
void Put(std::string& Out, T Value) {
    // The type of Value alone sets the stored width, so callers must pass the exact stored type:
    // an int would append four bytes where a std::int16_t appends two. The bytes go out in host
    // order, which the assertion above pins down.
    char Bytes[sizeof(T)];
    std::memcpy(Bytes, &Value, sizeof(T));
    Out.append(Bytes, sizeof(T));
}

// Seven singles (28 bytes) and 16 zero bytes make 44 bytes, the offset at which the elements
// start. The fields are taken as floats and not checked, so that tests can also pass values such
// as 2.5, -1 or NaN.
std::string VecHeader(float Complex, float Length, float Check, float Format) {
    std::string H;
    for (float s : {Complex, Length, 0.0f, Check, Format, 101.0f, 8.0f}) Put(H, s);
    H.append(16, '\0');
    return H;
}

// Returns the singles and not the bytes, so that a test can overwrite one field by its index
// before MtxHeader packs them. The defaults describe a header that loads, with Balance 3 at index
// 6 and TriangleForm 1 at index 11.
std::array<float, 26> MtxSingles(float Complex, float Rows, float Cols, float Format) {
    std::array<float, 26> S;
    // Only the first 17 singles carry fields. The other nine, 17 to 25, must stay -1, which is
    // also what HeaderLayout expects of a written record.
    S.fill(-1.0f);
    const float Fields[17] = {Complex, Rows, Cols, Rows == Cols ? 1.0f : 0.0f, 0, 0, 3, 1, 0, Format, 0, 1, 0, 0, 0, 8, 101};
    std::copy(std::begin(Fields), std::end(Fields), S.begin());
    return S;
}

// The 26 singles take 104 bytes and the elements follow at once. There is no zero padding as in
// the vector header.
std::string MtxHeader(const std::array<float, 26>& S) {
    std::string H;
    for (float s : S) Put(H, s);
    return H;
}

// Index counts singles, not bytes: index 4 reads bytes 16 to 19. Copying the bytes out avoids any
// demand on the alignment of the string's buffer.
float SingleAt(const std::string& Bytes, std::size_t Index) {
    float s;
    std::memcpy(&s, Bytes.data() + 4 * Index, 4);
    return s;
}

// ------------------------------------------------------------------ snapshots

bool SameBits(const double* a, const double* b, int n) {
    // Comparing with == would be wrong here: a NaN is unequal to itself, and -0.0 equals 0.0
    // although the bits differ. The test for zero comes first because an empty object may hand
    // over null pointers, which memcmp must not be given even for a size of 0.
    return n == 0 || std::memcmp(a, b, static_cast<std::size_t>(n) * sizeof(double)) == 0;
}

// A deep copy of what a vector record carries. Since the values are copied, a snapshot stays valid
// after the vector is resized or reloaded, which the tests that compare before and after depend
// on.
struct TVecState {
    bool Complex;
    int Length;
    bool Check;
    // Holds raw doubles, so a complex vector of length 3 gives six entries, real and imaginary
    // parts in turn.
    std::vector<double> Values;
    explicit TVecState(const TVec& v)
        : Complex(v.Complex()), Length(v.Length()), Check(v.ConditionCheck), Values(v.Values(), v.Values() + v.DoubleCount()) {}
    // The sizes must be compared before the bits, because SameBits reads the same count from both
    // sides and would run past the end of a shorter one.
    bool operator==(const TVecState& o) const {
        return Complex == o.Complex && Length == o.Length && Check == o.Check && Values.size() == o.Values.size() &&
               SameBits(Values.data(), o.Values.data(), static_cast<int>(Values.size()));
    }
};

// The matrix counterpart of TVecState, extended by the properties stored in the header. A property
// added to the record has to be added here, to the constructor and to the comparison, or the round
// trips will not notice its loss.
struct TMtxState {
    bool Complex;
    int Rows, Cols;
    bool Check, Auto, Refine, Unit;
    int Eig, Bal, Cond, Tri, Super, Sub;
    std::vector<double> Values;
    explicit TMtxState(const TMtx& m)
        : Complex(m.Complex()), Rows(m.Rows()), Cols(m.Cols()), Check(m.ConditionCheck), Auto(m.AutoMtxType),
          Refine(m.RefineSolution()), Unit(m.TriangleUnit), Eig(m.EigGenType), Bal(m.Balance), Cond(m.ConditionNumber),
          Tri(m.TriangleForm), Super(m.SuperDiag), Sub(m.SubDiag), Values(m.Values1D(), m.Values1D() + m.DoubleCount()) {}
    bool operator==(const TMtxState& o) const {
        return Complex == o.Complex && Rows == o.Rows && Cols == o.Cols && Check == o.Check && Auto == o.Auto &&
               Refine == o.Refine && Unit == o.Unit && Eig == o.Eig && Bal == o.Bal && Cond == o.Cond && Tri == o.Tri &&
               Super == o.Super && Sub == o.Sub && Values.size() == o.Values.size() &&
               SameBits(Values.data(), o.Values.data(), static_cast<int>(Values.size()));
    }
};

// Values that stress a bit-exact transfer: signed zeros, infinities, NaN payloads, subnormals.
double Awkward(int i) {
    // The two bit patterns are a quiet NaN with a payload and a negative signalling NaN.
    // Arithmetic on them could alter the bits, so a transfer that does more than copy shows up in
    // SameBits.
    static const double Special[] = {-0.0,
                                     0.0,
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(),
                                     std::bit_cast<double>(std::uint64_t{0x7FF8000000000123}),
                                     std::bit_cast<double>(std::uint64_t{0xFFF4000000000001}),
                                     std::numeric_limits<double>::denorm_min(),
                                     -std::numeric_limits<double>::max(),
                                     1.0 / 3.0};
    constexpr int N = sizeof Special / sizeof Special[0];
    // Past the table the values differ in mantissa, exponent and sign. For i = 9 the mantissa is 1
    // + 9 * 0.618... = 6.562..., the exponent is 333 % 200 - 100 = 33, and the odd index makes the
    // result negative.
    return i < N ? Special[i] : std::ldexp(1.0 + i * 0.6180339887498949, (i * 37) % 200 - 100) * ((i & 1) ? -1 : 1);
}

// Fills by DoubleCount and not by Length, so the imaginary parts get values as well. Any vector of
// nine or more doubles holds all the special values.
TVec MakeVec(int Length, bool Complex) {
    TVec v;
    v.Size(Length, Complex);
    for (int i = 0; i < v.DoubleCount(); ++i) v.Values()[i] = Awkward(i);
    return v;
}

TMtx MakeMtx(int Rows, int Cols, bool Complex) {
    TMtx m;
    m.Size(Rows, Cols, Complex);
    for (int i = 0; i < m.DoubleCount(); ++i) m.Values1D()[i] = Awkward(i);
    return m;
}

// A stream that cannot seek or tell its size, as a pipe.
using FuzzChecks::TPipeBuf;

// Gives each test a path of its own and removes the file afterwards. Nothing is created here; a
// test that needs the file has to save it first.
class PersistenceFile : public ::testing::Test {
protected:
    // One file per test and process: the test runner starts tests as parallel processes, whose
    // heap addresses can coincide (the sanitizer build lays memory out the same in each).
    std::filesystem::path Path =
        std::filesystem::temp_directory_path() /
        ("tesmora_persistence_" + std::to_string(::getpid()) + "_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".bin");
    // Runs after a failed assertion too. Removing a file that was never created is no error for
    // std::filesystem::remove, so tests that only use a missing path need no special case.
    void TearDown() override { std::filesystem::remove(Path); }
    std::uintmax_t Size() const { return std::filesystem::file_size(Path); }
};

}  // namespace

// ================================================================== binary records

TEST(PersistenceRecord, VectorRoundTripsBitForBit) {
    for (bool Complex : {false, true})
        for (int Length : {0, 1, 3, 1000, 1500}) {
            // Length 0 is the edge case: its record is the bare 44-byte header, without the two
            // spare numbers that follow the elements of other vectors.
            const TVec Src = MakeVec(Length, Complex);
            std::stringstream Stream;
            Src.SaveToStream(Stream);
            // The target starts with a length that none of the cases uses and with the opposite
            // kind, so anything left over from before the load would show in the comparison.
            TVec Dst = MakeVec(7, !Complex);
            Dst.ConditionCheck = false;
            Dst.LoadFromStream(Stream);
            EXPECT_TRUE(TVecState(Dst) == TVecState(Src)) << "complex " << Complex << " length " << Length;
            // Reading one byte too few or too many would go unnoticed with a single record but
            // would break the reading of appended ones, so the position after the load is checked
            // as well.
            EXPECT_EQ(Stream.peek(), std::char_traits<char>::eof()) << "the whole record is consumed";
        }
}

TEST(PersistenceRecord, MatrixRoundTripsBitForBitWithProperties) {
    // The shapes 0 x 5 and 5 x 0 hold no values, yet both dimensions must come back and must not
    // collapse to 0 x 0.
    const int Shapes[][2] = {{0, 0}, {1, 1}, {2, 3}, {3, 2}, {0, 5}, {5, 0}, {33, 40}, {1, 2000}};
    for (bool Complex : {false, true})
        for (const auto& Shape : Shapes) {
            // The properties are set on the source only. The target keeps the ones it was created
            // with until the load, so a match has to come from the header.
            TMtx Src = MakeMtx(Shape[0], Shape[1], Complex);
            Src.AutoMtxType = true;
            Src.EigGenType = etBAz;
            Src.Balance = btPerm;
            Src.ConditionCheck = false;
            Src.ConditionNumber = cnNormInf;
            Src.SetRefineSolution(true);
            Src.TriangleForm = tfLower;
            Src.TriangleUnit = true;
            Src.SuperDiag = 3;
            Src.SubDiag = 2;
            std::stringstream Stream;
            Src.SaveToStream(Stream);
            TMtx Dst = MakeMtx(4, 4, !Complex);
            Dst.LoadFromStream(Stream);
            EXPECT_TRUE(TMtxState(Dst) == TMtxState(Src)) << "complex " << Complex << " shape " << Shape[0] << "x" << Shape[1];
        }
}

// Pins the layout itself. A round trip alone would still pass if writer and reader changed in the
// same way, and files written earlier would then no longer load.
TEST(PersistenceRecord, HeaderLayout) {
    TVec v = MakeVec(3, true);
    v.ConditionCheck = true;
    std::ostringstream VecOut;
    v.SaveToStream(VecOut);
    const std::string V = VecOut.str();
    const float VecExpected[] = {1, 3, 0, 1, 0, 101, 8};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(SingleAt(V, i), VecExpected[i]) << "vector single " << i;
    // the two spare numbers past the elements are zeros
    double Spare[2];
    // The elements start at byte 44 and three complex ones take 3 * 16 = 48 bytes, so the spare
    // numbers lie at bytes 92 to 107 and end the record.
    std::memcpy(Spare, V.data() + 44 + 3 * 16, sizeof Spare);
    EXPECT_EQ(Spare[0], 0.0);
    EXPECT_EQ(Spare[1], 0.0);

    TMtx m = MakeMtx(2, 2, false);
    // Two properties are moved off the values that MtxSingles uses, so that indexes 6 and 14 are
    // seen to follow the object: btScale is stored as 1 and SubDiag as 5.
    m.Balance = btScale;
    m.SubDiag = 5;
    std::ostringstream MtxOut;
    m.SaveToStream(MtxOut);
    const std::string M = MtxOut.str();
    // This has to be an ASSERT, because the loops below read at fixed offsets and would run past
    // the end of a shorter string. A 2 x 2 real matrix takes 104 + 32 = 136 bytes.
    ASSERT_EQ(M.size(), 104u + 4 * 8);
    const float MtxExpected[17] = {0, 2, 2, 1, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 5, 8, 101};
    for (int i = 0; i < 17; ++i) EXPECT_EQ(SingleAt(M, i), MtxExpected[i]) << "matrix single " << i;
    for (int i = 17; i < 26; ++i) EXPECT_EQ(SingleAt(M, i), -1.0f) << "matrix single " << i;
    double First;
    std::memcpy(&First, M.data() + 104, 8);
    EXPECT_TRUE(SameBits(&First, m.Values1D(), 1));
}

TEST_F(PersistenceFile, FileSizesAndAppend) {
    // A vector takes 44 bytes, its elements and two spare numbers: 44 + 24 + 16 = 84 for three
    // reals. Without elements the spare numbers are left out, hence 44. A matrix has no spare
    // numbers: 104 + 6 * 8 = 152.
    struct {
        const char* Name;
        std::function<void()> Save;
        std::uintmax_t Bytes;
    } Cases[] = {
        {"real vector of 3", [&] { MakeVec(3, false).SaveToFile(Path.string()); }, 84},
        {"complex vector of 3", [&] { MakeVec(3, true).SaveToFile(Path.string()); }, 108},
        {"empty vector", [&] { TVec().SaveToFile(Path.string()); }, 44},
        {"real 2 x 3 matrix", [&] { MakeMtx(2, 3, false).SaveToFile(Path.string()); }, 152},
        {"complex 2 x 3 matrix", [&] { MakeMtx(2, 3, true).SaveToFile(Path.string()); }, 200},
    };
    for (auto& Case : Cases) {
        // All cases write to the same path, so the order checks truncation too: the empty vector's
        // 44 bytes replace a file of 108.
        Case.Save();
        EXPECT_EQ(Size(), Case.Bytes) << Case.Name;
    }

    // Saving again truncates; Append adds records that read back one after the other.
    const TVec a = MakeVec(3, false);
    const TVec b = MakeVec(2, true);
    a.SaveToFile(Path.string());
    a.SaveToFile(Path.string());
    EXPECT_EQ(Size(), 84u);
    // The second argument asks for appending. The complex vector of 2 adds 44 + 2 * 16 + 16 = 92
    // bytes, which brings the file to 176.
    b.SaveToFile(Path.string(), true);
    EXPECT_EQ(Size(), 84u + 44 + 3 * 16);
    std::ifstream In(Path, std::ios::binary);
    TVec r1, r2;
    // Both loads share one stream. The second finds its header only if the first stops right
    // behind its own spare numbers.
    r1.LoadFromStream(In);
    r2.LoadFromStream(In);
    EXPECT_TRUE(TVecState(r1) == TVecState(a));
    EXPECT_TRUE(TVecState(r2) == TVecState(b));

    // Loading by name reads the first record; the second one still in the file is neither an error
    // nor part of the result.
    TVec FromFile;
    FromFile.LoadFromFile(Path.string());
    EXPECT_TRUE(TVecState(FromFile) == TVecState(a));
    TMtx m = MakeMtx(3, 5, true);
    m.SaveToFile(Path.string());
    TMtx n;
    n.LoadFromFile(Path.string());
    EXPECT_TRUE(TMtxState(n) == TMtxState(m));
}

// Records of a megabyte and more have their blocks reserved before writing: the file must still
// end where the record ends, for a new file and for an appended record.
TEST_F(PersistenceFile, LargeRecordsEndWhereTheyEnd) {
    TVec v;
    v.Size(200000, false);
    for (int i = 0; i < v.Length(); ++i) v.Values()[i] = i * 0.25;
    v.SaveToFile(Path.string());
    // The record is 1600060 bytes long. Space reserved beyond that must not show in the size, or
    // the record appended next would start behind a gap.
    EXPECT_EQ(Size(), 44u + 200000 * 8 + 16);
    TMtx m;
    m.Size(400, 400, true);
    m.SetVal(-2.0);
    m.SaveToFile(Path.string(), true);
    // The matrix adds 104 + 2560000 bytes, 4160164 in all. It is appended, so the reserved space
    // has to be counted from the old end of the file.
    EXPECT_EQ(Size(), 44u + 200000 * 8 + 16 + 104 + 400 * 400 * 16);
    std::ifstream In(Path, std::ios::binary);
    TVec v2;
    TMtx m2;
    v2.LoadFromStream(In);
    m2.LoadFromStream(In);
    EXPECT_TRUE(TVecState(v2) == TVecState(v));
    EXPECT_TRUE(TMtxState(m2) == TMtxState(m));
}

TEST_F(PersistenceFile, AFailedSaveLeavesTheFileAlone) {
    MakeVec(3, false).SaveToFile(Path.string());
    // The length has to be refused before the file is opened for writing. Opening truncates, and
    // the 84 bytes of the earlier record would be gone by the time the message is raised.
    TVec Long;
    Long.Size(16777217, false);  // one beyond the exact range of a single
    EXPECT_EQ(RaisedMessage([&] { Long.SaveToFile(Path.string()); }),
              "Error writing stream! Length 16777217 exceeds 16777216, the largest a header holds");
    EXPECT_EQ(Size(), 84u);
}

// Loading the same file again and again must reuse the block the previous load freed. An
// aligned allocation that the C library pads and trims is never reused by the next request of the
// same size, so every load used to take fresh heap: page faults each time and a heap that grew.
TEST_F(PersistenceFile, RepeatedLoadsReuseTheHeap) {
    TMtx m;
    m.Size(1000, 1000, false);
    m.SetVal(1.5);
    m.SaveToFile(Path.string());
    // The matrix is local to the lambda, so its block of 8000000 bytes is freed at the end of each
    // call and is there for the next load to take.
    const auto LoadOnce = [&] {
        TMtx n;
        n.LoadFromFile(Path.string());
        ASSERT_EQ(n.Rows(), 1000);
    };
    // The first loads may still move the allocator's state, since glibc adapts its mmap threshold
    // when large blocks are freed. The measurement starts only after that.
    for (int i = 0; i < 3; ++i) LoadOnce();
    // The arena field counts the bytes the allocator got other than by mmap, in use or free. It
    // therefore grows when a freed block cannot be reused, even though nothing leaks.
    const std::size_t Settled = mallinfo2().arena;
    for (int i = 0; i < 5; ++i) LoadOnce();
    EXPECT_EQ(mallinfo2().arena, Settled);
}

TEST_F(PersistenceFile, FileErrors) {
    // The directory does not exist, so both opening and creating must fail, and no file has to be
    // prepared or cleaned up.
    const std::string Missing = (Path.parent_path() / "no_such_dir_tesmora" / "x.vec").string();
    TVec v = MakeVec(2, false);
    const TVecState Before(v);
    EXPECT_EQ(RaisedMessage([&] { v.LoadFromFile(Missing); }), "Cannot open file \"" + Missing + "\"");
    EXPECT_EQ(RaisedMessage([&] { v.SaveToFile(Missing); }), "Cannot create file \"" + Missing + "\"");
    TMtx m;
    EXPECT_EQ(RaisedMessage([&] { m.LoadFromFile(Missing); }), "Cannot open file \"" + Missing + "\"");
    EXPECT_TRUE(TVecState(v) == Before);
}

TEST(PersistenceRecord, HeaderSaysComplexOfLengthTwo) {
    // Length counts elements and not doubles: length 2 with the complex flag means four doubles,
    // followed by two spare ones. Element 1 is thus the pair 3 and 4.
    std::string R = VecHeader(1, 2, 1, 0);
    for (double d : {1.0, 2.0, 3.0, 4.0, 0.0, 0.0}) Put(R, d);
    TVec v = MakeVec(10, false);
    std::istringstream In(R);
    v.LoadFromStream(In);
    ASSERT_TRUE(v.Complex());
    ASSERT_EQ(v.Length(), 2);
    EXPECT_EQ(v.CValues()[1].Re, 3.0);
    EXPECT_EQ(v.CValues()[1].Im, 4.0);
}

// Every sample format read from records made by hand (little-endian stored numbers).
TEST(PersistenceRecord, ReadsEverySampleFormat) {
    struct TFormatCase {
        TPrecision Format;
        // The spare numbers are stored in the sample format too. In prInt16 the five numbers take
        // 10 bytes, and a reader that assumed 8 bytes for each spare number would run off the end.
        std::function<void(std::string&)> Data;  // Length 3 real: five stored numbers
        // The single 0.1f is widened to double in the table, because 0.1 as a double is another
        // number and the comparison is exact.
        std::array<double, 3> Expected;
    };
    const TFormatCase Cases[] = {
        {prDouble, [](std::string& s) { for (double d : {1.5, -2.25, 1e300, 0.0, 0.0}) Put(s, d); }, {1.5, -2.25, 1e300}},
        {prSingle, [](std::string& s) { for (float f : {1.5f, -2.25f, 0.1f, 0.f, 0.f}) Put(s, f); }, {1.5, -2.25, static_cast<double>(0.1f)}},
        {prInt32, [](std::string& s) { for (std::int32_t i : {-2147483647 - 1, 7, 2147483647, 0, 0}) Put(s, i); }, {-2147483648.0, 7, 2147483647.0}},
        {prUInt32, [](std::string& s) { for (std::uint32_t i : {0u, 7u, 4294967295u, 0u, 0u}) Put(s, i); }, {0, 7, 4294967295.0}},
        {prInt16, [](std::string& s) { for (std::int16_t i : {-32768, -1, 32767, 0, 0}) Put(s, i); }, {-32768, -1, 32767}},
        {prUInt16, [](std::string& s) { for (std::uint16_t i : {0, 1, 65535, 0, 0}) Put(s, i); }, {0, 1, 65535}},
        {prInt8, [](std::string& s) { for (std::int8_t i : {-128, -1, 127, 0, 0}) Put(s, i); }, {-128, -1, 127}},
        {prUInt8, [](std::string& s) { for (std::uint8_t i : {0, 128, 255, 0, 0}) Put(s, i); }, {0, 128, 255}},
        // G.711 end points: mu-law 0xFF is zero, 0x80 / 0x00 the extremes
        {prMuLaw, [](std::string& s) { for (std::uint8_t i : {0xFF, 0x80, 0x00, 0xFF, 0xFF}) Put(s, i); }, {0, 32124, -32124}},
        // A-law 0xD5 / 0x55 the smallest steps, 0xAA the largest
        {prALaw, [](std::string& s) { for (std::uint8_t i : {0xD5, 0x55, 0xAA, 0xD5, 0xD5}) Put(s, i); }, {8, -8, 32256}},
    };
    for (const auto& Case : Cases) {
        std::string R = VecHeader(0, 3, 0, static_cast<float>(Case.Format));
        Case.Data(R);
        std::istringstream In(R);
        TVec v;
        v.LoadFromStream(In);
        ASSERT_EQ(v.Length(), 3) << "format " << Case.Format;
        // The header was built with a check flag of 0, so the flag has to come from the record and
        // not from the new vector.
        EXPECT_FALSE(v.ConditionCheck);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(v[i], Case.Expected[static_cast<std::size_t>(i)]) << "format " << Case.Format << " element " << i;
        EXPECT_EQ(In.peek(), std::char_traits<char>::eof()) << "format " << Case.Format << " spare numbers consumed";
    }
}

TEST(PersistenceRecord, CompandedCodesSurviveWriteAndRead) {
    // Every code expands to a value that compresses back to it, except mu-law's negative zero.
    for (TPrecision Format : {prMuLaw, prALaw}) {
        std::string R = VecHeader(0, 256, 0, static_cast<float>(Format));
        // Codes 0 to 255 are the elements. The last two steps wrap to 0 and 1 and only serve as
        // the spare numbers that the reader requires.
        for (int Code = 0; Code < 258; ++Code) R += static_cast<char>(Code & 0xFF);
        std::istringstream In(R);
        TVec v;
        v.LoadFromStream(In);
        std::ostringstream Out;
        v.SaveToStream(Out, Format, 0);
        const std::string W = Out.str();
        ASSERT_EQ(W.size(), 44u + 258);
        for (int Code = 0; Code < 256; ++Code) {
            // The cast to unsigned char comes first: where char is signed, codes from 0x80 up
            // would otherwise turn negative and never match.
            const int Back = static_cast<unsigned char>(W[44 + static_cast<std::size_t>(Code)]);
            // Mu-law has two codes for zero. Code 0x7F expands to a zero, which is written back as
            // 0xFF.
            const int Expected = (Format == prMuLaw && Code == 0x7F) ? 0xFF : Code;
            EXPECT_EQ(Back, Expected) << "format " << Format << " code " << Code << " value " << v[Code];
        }
    }
    // Linear values between the steps go to the nearest code's range, and values beyond clip.
    TVec v;
    v.SetIt(false, {0, 1e9, -1e9, 1000});
    for (TPrecision Format : {prMuLaw, prALaw}) {
        std::stringstream Stream;
        v.SaveToStream(Stream, Format, 0);
        TVec r;
        r.LoadFromStream(Stream);
        // A-law has no code for zero; its smallest steps are 8 and -8, so 0 may come back as
        // either. In mu-law zero is exact.
        EXPECT_LE(std::abs(r[0]), 8.0);
        EXPECT_EQ(r[1], Format == prMuLaw ? 32124 : 32256);
        EXPECT_EQ(r[2], Format == prMuLaw ? -32124 : -32256);
        // The codes nearest to 1000 stand for 988 in mu-law and 1008 in A-law, so 40 leaves room
        // for a neighbouring choice but not for a wrong segment.
        EXPECT_NEAR(r[3], 1000, 40) << "format " << Format;
    }
}

TEST(PersistenceRecord, IntegerFormatsRoundAndSaturateOnWriting) {
    TVec v;
    v.SetIt(false, {2.5, -2.5, 2.7, -2.7, 1e10, -1e10, NAN});
    struct {
        TPrecision Format;
        // Selector 0 rounds to nearest with halves away from zero, 1 cuts towards zero, 2 rounds
        // up and 3 rounds down. For -2.5 that gives -3, -2, -2 and -3.
        int Rounding;
        // Values outside the range of the format take its nearest end, so -2.5 becomes 0 in
        // unsigned formats and 1e10 becomes 255 in prUInt8. NaN has no nearest integer and is
        // stored as 0.
        std::array<double, 7> Expected;
    } Cases[] = {
        {prInt32, 0, {3, -3, 3, -3, 2147483647.0, -2147483648.0, 0}},
        {prInt32, 1, {2, -2, 2, -2, 2147483647.0, -2147483648.0, 0}},
        {prInt32, 2, {3, -2, 3, -2, 2147483647.0, -2147483648.0, 0}},
        {prInt32, 3, {2, -3, 2, -3, 2147483647.0, -2147483648.0, 0}},
        {prUInt8, 0, {3, 0, 3, 0, 255, 0, 0}},
        {prInt8, 0, {3, -3, 3, -3, 127, -128, 0}},
        {prUInt16, 0, {3, 0, 3, 0, 65535, 0, 0}},
        {prInt16, 0, {3, -3, 3, -3, 32767, -32768, 0}},
        {prUInt32, 0, {3, 0, 3, 0, 4294967295.0, 0, 0}},
    };
    for (const auto& Case : Cases) {
        std::stringstream Stream;
        v.SaveToStream(Stream, Case.Format, Case.Rounding);
        TVec r;
        r.LoadFromStream(Stream);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(r[i], Case.Expected[static_cast<std::size_t>(i)])
                << "format " << Case.Format << " rounding " << Case.Rounding << " element " << i;
    }
    // Floating formats are not rounded to integers: 2.7 comes back as the nearest single, and NaN
    // stays NaN where the integer formats gave 0.
    std::stringstream Stream;
    v.SaveToStream(Stream, prSingle, 0);
    TVec r;
    r.LoadFromStream(Stream);
    EXPECT_EQ(r[2], static_cast<double>(2.7f));
    EXPECT_TRUE(std::isnan(r[6]));
}

TEST(PersistenceRecord, MatrixReadsOtherFormats) {
    std::string R = MtxHeader(MtxSingles(1, 1, 2, prInt16));
    // Two complex elements are four stored numbers, 8 bytes in this format. No spare numbers
    // follow, unlike in a vector record.
    for (std::int16_t i : {1, -2, 3, -4}) Put(R, i);
    std::istringstream In(R);
    TMtx m;
    m.LoadFromStream(In);
    ASSERT_TRUE(m.Complex());
    ASSERT_EQ(m.Rows(), 1);
    ASSERT_EQ(m.Cols(), 2);
    EXPECT_EQ(m.CValues1D()[1].Re, 3.0);
    EXPECT_EQ(m.CValues1D()[1].Im, -4.0);
    EXPECT_EQ(m.Balance, btFull);
    EXPECT_EQ(m.TriangleForm, tfUpper);
}

// ------------------------------------------------------------------ defensive loading

TEST(PersistenceRecord, ShortHeadersRaiseAndChangeNothing) {
    // The cut lengths end at 43, one byte short of a vector header. Uncut, this header would be a
    // valid empty vector, so only the missing bytes can cause the error.
    for (std::size_t Bytes : {0u, 1u, 43u}) {
        TVec v = MakeVec(5, true);
        const TVecState Before(v);
        std::istringstream In(VecHeader(0, 0, 1, 0).substr(0, Bytes));
        EXPECT_EQ(RaisedMessage([&] { v.LoadFromStream(In); }), "Error reading stream!") << Bytes << " bytes";
        EXPECT_TRUE(TVecState(v) == Before);
    }
    // 44 bytes would make a whole vector header but not a matrix header; 103 is one byte short of
    // the 104 needed.
    for (std::size_t Bytes : {0u, 44u, 103u}) {
        TMtx m = MakeMtx(2, 2, false);
        const TMtxState Before(m);
        std::istringstream In(MtxHeader(MtxSingles(0, 0, 0, 0)).substr(0, Bytes));
        EXPECT_EQ(RaisedMessage([&] { m.LoadFromStream(In); }), "TMtx: Error reading stream!") << Bytes << " bytes";
        EXPECT_TRUE(TMtxState(m) == Before);
    }
}

TEST(PersistenceRecord, MalformedVectorHeadersRaiseAndChangeNothing) {
    const float Nan = std::numeric_limits<float>::quiet_NaN();
    const float Inf = std::numeric_limits<float>::infinity();
    struct {
        std::string Header;
        // 24 bytes are exactly the data of one real double and two spare ones, so the cases with
        // length 1 can fail on their header field only. Length 10 needs (10 + 2) * 8 = 96 bytes.
        std::size_t DataBytes;
        // The length 16777218 is used because a single cannot hold 16777217; it is the first
        // single above the limit. Messages show the value as read, so 1e30f appears with the
        // digits of the single.
        const char* Message;
    } Cases[] = {
        {VecHeader(0, -1, 1, 0), 24, "Error reading stream! Invalid header: Length = -1"},
        {VecHeader(0, 2.5f, 1, 0), 24, "Error reading stream! Invalid header: Length = 2.5"},
        {VecHeader(0, Nan, 1, 0), 24, "Error reading stream! Invalid header: Length = nan"},
        {VecHeader(0, Inf, 1, 0), 24, "Error reading stream! Invalid header: Length = inf"},
        {VecHeader(0, 1e30f, 1, 0), 24, "Error reading stream! Invalid header: Length = 1.0000000150474662e+30"},
        {VecHeader(0, 16777218, 1, 0), 24, "Error reading stream! Invalid header: Length = 16777218"},
        {VecHeader(2, 1, 1, 0), 24, "Error reading stream! Invalid header: Complex = 2"},
        {VecHeader(0.5f, 1, 1, 0), 24, "Error reading stream! Invalid header: Complex = 0.5"},
        {VecHeader(0, 1, 3, 0), 24, "Error reading stream! Invalid header: ConditionCheck = 3"},
        {VecHeader(0, 1, 1, 10), 24, "Error reading stream! Invalid header: Format = 10"},
        {VecHeader(0, 1, 1, -1), 24, "Error reading stream! Invalid header: Format = -1"},
        {VecHeader(0, 1, 1, 1.5f), 24, "Error reading stream! Invalid header: Format = 1.5"},
        // a length the remaining bytes cannot hold: rejected before any allocation
        {VecHeader(0, 16777216, 1, 0), 24, "Error reading stream! Data block too short: 134217744 bytes expected, 24 present"},
        // the mended fault: a short data block no longer loads silently
        {VecHeader(0, 10, 1, 0), 24, "Error reading stream! Data block too short: 96 bytes expected, 24 present"},
        {VecHeader(1, 2, 1, prSingle), 23, "Error reading stream! Data block too short: 24 bytes expected, 23 present"},
    };
    for (auto& Case : Cases) {
        const std::string R = Case.Header + std::string(Case.DataBytes, '\x11');
        // seekable stream, then a pipe that cannot tell its size
        for (bool Pipe : {false, true}) {
            TVec v = MakeVec(4, false);
            // The headers carry a check flag other than this one, so a loader that stored fields
            // while still validating would be caught by the snapshot.
            v.ConditionCheck = false;
            const TVecState Before(v);
            TPipeBuf Buf(R);
            std::istream PipeStream(&Buf);
            std::istringstream StringStream(R);
            // Both streams must give the same message. On the pipe the number of bytes present can
            // only be found by reading them, yet the target still has to stay unchanged.
            std::istream& In = Pipe ? PipeStream : StringStream;
            EXPECT_EQ(RaisedMessage([&] { v.LoadFromStream(In); }), Case.Message) << (Pipe ? "pipe" : "seekable");
            EXPECT_TRUE(TVecState(v) == Before) << Case.Message;
        }
    }
}

TEST(PersistenceRecord, MalformedMatrixHeadersRaiseAndChangeNothing) {
    struct {
        // Each case changes one single, by its index in the header, in a record that would
        // otherwise load as a real 2 x 2 matrix. The message must name that very field.
        int Index;
        float Value;
        const char* Message;
    } Cases[] = {
        {0, 3, "TMtx: Error reading stream! Invalid header: Complex = 3"},
        {1, -1, "TMtx: Error reading stream! Invalid header: Rows = -1"},
        {2, 1.5f, "TMtx: Error reading stream! Invalid header: Cols = 1.5"},
        {4, 2, "TMtx: Error reading stream! Invalid header: AutoMtxType = 2"},
        {5, 3, "TMtx: Error reading stream! Invalid header: EigGenType = 3"},
        {6, 4, "TMtx: Error reading stream! Invalid header: Balance = 4"},
        {6, -1, "TMtx: Error reading stream! Invalid header: Balance = -1"},
        {7, 0.25f, "TMtx: Error reading stream! Invalid header: ConditionCheck = 0.25"},
        {8, 3, "TMtx: Error reading stream! Invalid header: ConditionNumber = 3"},
        {9, 12, "TMtx: Error reading stream! Invalid header: Format = 12"},
        {10, -1, "TMtx: Error reading stream! Invalid header: RefineSolution = -1"},
        {11, 2, "TMtx: Error reading stream! Invalid header: TriangleForm = 2"},
        {12, 7, "TMtx: Error reading stream! Invalid header: TriangleUnit = 7"},
        {13, -1, "TMtx: Error reading stream! Invalid header: SuperDiag = -1"},
        {14, 0.5f, "TMtx: Error reading stream! Invalid header: SubDiag = 0.5"},
        {1, 16777216, "TMtx: Error reading stream! Invalid header: Rows x Cols = 16777216 x 16777216 is too large"},
        {2, 33554432, "TMtx: Error reading stream! Invalid header: Cols = 33554432"},
        {1, 3, "TMtx: Error reading stream! Data block too short: 48 bytes expected, 32 present"},
    };
    for (auto& Case : Cases) {
        auto S = MtxSingles(0, 2, 2, prDouble);
        S[static_cast<std::size_t>(Case.Index)] = Case.Value;
        // Both dimensions must be large for this message. With Cols left at 2, each dimension
        // would be within its limit and the short data block would be reported instead.
        if (std::string(Case.Message).find("too large") != std::string::npos) S[2] = 16777216;
        std::string R = MtxHeader(S);
        for (double d : {1.0, 2.0, 3.0, 4.0}) Put(R, d);
        for (bool Pipe : {false, true}) {
            TMtx m = MakeMtx(3, 1, true);
            // The header holds 0 for SubDiag, so 9 would be lost if a property were taken over
            // before the whole record had been accepted.
            m.SubDiag = 9;
            const TMtxState Before(m);
            TPipeBuf Buf(R);
            std::istream PipeStream(&Buf);
            std::istringstream StringStream(R);
            std::istream& In = Pipe ? PipeStream : StringStream;
            EXPECT_EQ(RaisedMessage([&] { m.LoadFromStream(In); }), Case.Message) << (Pipe ? "pipe" : "seekable");
            EXPECT_TRUE(TMtxState(m) == Before) << Case.Message;
        }
    }
}

TEST(PersistenceRecord, EmptyShapeWithLongSideLoadsWithoutStorage) {
    // Rows is at its upper limit but the product is 0, so the record ends after the header and no
    // data may be asked for.
    std::string R = MtxHeader(MtxSingles(0, 16777216, 0, prDouble));
    std::istringstream In(R);
    TMtx m = MakeMtx(2, 2, false);
    m.LoadFromStream(In);
    EXPECT_EQ(m.Rows(), 16777216);
    EXPECT_EQ(m.Cols(), 0);
    EXPECT_EQ(m.DoubleCount(), 0);
    // Resizing has to work from the odd shape as well. Index 5 is the last of the 2 x 3 values, so
    // the check reaches the end of the new storage.
    m.Size(2, 3, false);  // still usable afterwards
    m.SetVal(1.0);
    EXPECT_EQ(m.Values1D()[5], 1.0);
}

TEST(PersistenceRecord, PipeRoundTrip) {
    // The record of 104 + 1200 * 16 = 19304 bytes is well formed, so this is the counterpart of
    // the pipe cases above: not knowing the size must not stop a valid load.
    const TMtx Src = MakeMtx(40, 30, true);
    std::ostringstream Out;
    Src.SaveToStream(Out);
    TPipeBuf Buf(Out.str());
    std::istream In(&Buf);
    TMtx Dst;
    Dst.LoadFromStream(In);
    EXPECT_TRUE(TMtxState(Dst) == TMtxState(Src));
}

TEST(PersistenceRecord, WritingChecksBeforeWriting) {
    TVec v = MakeVec(3, false);
    // One output string is shared by the calls, so a header written by any of them before its
    // check would leave bytes that the tests for emptiness find.
    std::ostringstream Out;
    EXPECT_EQ(RaisedMessage([&] { v.SaveToStream(Out, static_cast<TPrecision>(10), 0); }),
              "Error writing stream! Unknown sample format 10");
    // Selectors run from 0 to 3, so 4 is the first one refused.
    EXPECT_EQ(RaisedMessage([&] { v.SaveToStream(Out, prInt16, 4); }), "Error writing stream! Unknown rounding selector 4");
    TMtx m = MakeMtx(1, 1, false);
    EXPECT_EQ(RaisedMessage([&] { m.SaveToStream(Out, static_cast<TPrecision>(15), 0); }),
              "TMtx: Error writing stream! Unknown sample format 15");
    EXPECT_TRUE(Out.str().empty());

    TVec Long;
    Long.Size(16777217, false);  // one beyond the exact range of a single
    EXPECT_EQ(RaisedMessage([&] { Long.SaveToStream(Out); }),
              "Error writing stream! Length 16777217 exceeds 16777216, the largest a header holds");
    EXPECT_TRUE(Out.str().empty());

    std::ostringstream Broken;
    // A stream that has already failed gives the plain message without a reason, since the
    // arguments themselves are in order.
    Broken.setstate(std::ios::badbit);
    EXPECT_EQ(RaisedMessage([&] { v.SaveToStream(Broken); }), "Error writing stream!");
    EXPECT_EQ(RaisedMessage([&] { m.SaveToStream(Broken); }), "TMtx: Error writing stream!");
}

// ================================================================== text lines

TEST(PersistenceText, ValuesToStringsAppendsOneLinePerRow) {
    TMtx m;
    m.SetIt(2, 2, false, {1, 2, 3, 4});
    // The list starts with a line of its own, because the call must append and not replace. Each
    // value is followed by the delimiter, the last one in a row included.
    TStringList L{"existing"};
    m.ValuesToStrings(L, ";", "0.0", "");
    ASSERT_EQ(L.Count(), 3);
    EXPECT_EQ(L[1], "1.0;2.0;");
    EXPECT_EQ(L[2], "3.0;4.0;");

    TMtx c;
    c.SetIt(1, 3, true, {1, -2, 0, 0.5, -1.25, 0});
    TStringList C;
    // The two formats serve the real and the imaginary part, and a part that is zero is left out:
    // 0 + 0.5i gives "+0.5i" and -1.25 + 0i gives "-1.25". The leading blank comes from the
    // section for positive numbers.
    c.ValuesToStrings(C, "\t", " 0.###;-0.###", "+0.###i;-0.###i");
    EXPECT_EQ(C[0], " 1-2i\t+0.5i\t-1.25\t");

    TStringList R;
    TMtx Big;
    Big.SetIt(3, 3, false, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // The four numbers are first row, first column, row count and column count. From (1, 1) a 2 x
    // 2 block of the 3 x 3 matrix holds 5, 6 and 8, 9.
    Big.ValuesToStrings(R, 1, 1, 2, 2, ",", "0", "");
    EXPECT_EQ(R.Text(), "5,6,\n8,9,\n");
    // Row 2 with two rows would need 4 rows of 3. The range is checked before the first line is
    // added, so the list still holds the two lines from above.
    EXPECT_EQ(RaisedMessage([&] { Big.ValuesToStrings(R, 2, 0, 2, 1, ",", "0", ""); }),
              "TMtx.ValuesToStrings: (Row + RowCount) > FRows");
    EXPECT_EQ(RaisedMessage([&] { Big.ValuesToStrings(R, 0, 1, 1, 3, ",", "0", ""); }),
              "TMtx.ValuesToStrings: (Col + ColCount) > FCols");
    EXPECT_EQ(RaisedMessage([&] { Big.ValuesToStrings(R, -1, 0, 1, 1, ",", "0", ""); }),
              "TMtx.ValuesToStrings: Row, Col, RowCount and ColCount must not be negative");
    EXPECT_EQ(R.Count(), 2) << "a failed check writes nothing";
}

TEST(PersistenceText, StringsToValuesSizesAndParses) {
    struct {
        const char* Name;
        std::vector<std::string> Lines;
        const char* Delimiter;
        int Rows, Cols;
        bool Complex;
        // A trailing delimiter closes the last field and opens no new one, so "1;2;3;" has three
        // columns. Empty or absent fields become NaN, in both parts when the matrix is complex. A
        // comma is accepted as decimal separator, and a lone "i" means 0 + 1i.
        std::vector<double> Values;  // NaN compared as NaN
    } Cases[] = {
        {"trailing delimiters", {"1;2;3;", "4;5;6;"}, ";", 2, 3, false, {1, 2, 3, 4, 5, 6}},
        {"no trailing delimiter", {"1;2;3", "4;5;6"}, ";", 2, 3, false, {1, 2, 3, 4, 5, 6}},
        {"empty field is NAN", {"1;;3", ";5;"}, ";", 2, 3, false, {1, NAN, 3, NAN, 5, NAN}},
        {"short line fills NAN", {"1\t2", "3"}, "\t", 2, 2, false, {1, 2, 3, NAN}},
        {"blanks and other separator", {" 1,5; -2 ;"}, ";", 1, 2, false, {1.5, -2}},
        {"words", {"NAN;-INF;INF"}, ";", 1, 3, false, {NAN, -INFINITY, INFINITY}},
        {"multi-character delimiter", {"1, 2, 3"}, ", ", 1, 3, false, {1, 2, 3}},
        {"complex", {"1+2i;-3i;4", "i;;5-1.5i;"}, ";", 2, 3, true, {1, 2, 0, -3, 4, 0, 0, 1, NAN, NAN, 5, -1.5}},
        {"empty list", {}, ";", 0, 0, false, {}},
    };
    for (auto& Case : Cases) {
        TStringList L;
        for (auto& s : Case.Lines) L.Add(s);
        // The matrix starts with another size and the opposite kind, because this form of the call
        // takes size and kind from the text.
        TMtx m = MakeMtx(3, 3, !Case.Complex);
        m.StringsToValues(L, Case.Delimiter);
        ASSERT_EQ(m.Rows(), Case.Rows) << Case.Name;
        ASSERT_EQ(m.Cols(), Case.Cols) << Case.Name;
        ASSERT_EQ(m.Complex(), Case.Complex) << Case.Name;
        // The ASSERT on the count guards the loop below, which reads the matrix at every index of
        // the expected list.
        ASSERT_EQ(static_cast<std::size_t>(m.DoubleCount()), Case.Values.size()) << Case.Name;
        for (std::size_t i = 0; i < Case.Values.size(); ++i) {
            if (std::isnan(Case.Values[i]))
                EXPECT_TRUE(std::isnan(m.Values1D()[i])) << Case.Name << " value " << i;
            else
                EXPECT_EQ(m.Values1D()[i], Case.Values[i]) << Case.Name << " value " << i;
        }
    }
}

TEST(PersistenceText, StringsToValuesErrorsLeaveTheMatrixAlone) {
    struct {
        const char* Name;
        std::vector<std::string> Lines;
        const char* Delimiter;
        // The first line sets the number of columns, so a longer second line is an error. "banana"
        // and "info" contain the letters of nan and inf but must be refused as words, not read as
        // special values.
        const char* Message;
    } Cases[] = {
        {"too many fields", {"1;2;", "3;4;5;"}, ";", "(k+Col) > (fCols-1)"},
        {"unparsable field", {"1;2", "3;abc"}, ";", "'abc' is not a valid floating point value"},
        {"a text column of words with nan and inf", {"1;banana", "2;info"}, ";", "'banana' is not a valid floating point value"},
        {"unparsable complex field", {"1+i;2", "3;4+xi"}, ";", "'+x' is not a valid floating point value"},
        {"empty delimiter", {"1"}, "", "StringsToValues: Delimiter is empty"},
    };
    for (auto& Case : Cases) {
        TStringList L;
        for (auto& s : Case.Lines) L.Add(s);
        // The texts have two columns or fewer and the matrix has three, so resizing before parsing
        // was complete would show even if no value had been stored.
        TMtx m = MakeMtx(2, 3, false);
        const TMtxState Before(m);
        EXPECT_EQ(RaisedMessage([&] { m.StringsToValues(L, Case.Delimiter); }), Case.Message) << Case.Name;
        EXPECT_TRUE(TMtxState(m) == Before) << Case.Name;
    }
}

TEST(PersistenceText, RangedStringsToValues) {
    TStringList L{"first line", "1;2", "3", "9;9;9"};
    TMtx m;
    m.SetIt(3, 3, false, {0, 0, 0, 0, 0, 0, 0, 0, 0});
    m.StringsToValues(L, 1, 2, 1, 1, ";");
    const double Expected[] = {0, 0, 0, 0, 1, 2, 0, 3, 0};  // the short line keeps the old value
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m.Values1D()[i], Expected[i]) << i;

    const TMtxState Before(m);
    struct {
        const char* Name;
        std::function<void()> Call;
        const char* Message;
    } Cases[] = {
        {"field past the last column", [&] { m.StringsToValues(L, 3, 1, 0, 1, ";"); }, "(k+Col) > (fCols-1)"},
        {"column beyond the matrix", [&] { m.StringsToValues(L, 2, 1, 0, 3, ";"); }, "(k+Col) > (fCols-1)"},
        {"kind differs", [&] { m.StringsToValues(L, 0, 1, 0, 0, ";"); }, "Complex <> AComplex "},
        {"lines beyond the list", [&] { m.StringsToValues(L, 3, 2, 0, 0, ";"); }, "StringsToValues: (ListIndex + ListLen) > List.Count"},
        {"rows beyond the matrix", [&] { m.StringsToValues(L, 1, 2, 2, 0, ";"); }, "StringsToValues: (Row + ListLen) > Rows"},
        {"negative", [&] { m.StringsToValues(L, -1, 1, 0, 0, ";"); }, "StringsToValues: ListIndex, ListLen, Row and Col must not be negative"},
    };
    for (auto& Case : Cases) {
        EXPECT_EQ(RaisedMessage(Case.Call), Case.Message) << Case.Name;
        EXPECT_TRUE(TMtxState(m) == Before) << Case.Name;
    }
    // without ConditionCheck the kind check is skipped and the text decides
    m.ConditionCheck = false;
    EXPECT_EQ(RaisedMessage([&] { m.StringsToValues(L, 0, 1, 0, 0, ";"); }), "'first line' is not a valid floating point value");
}

TEST(PersistenceText, TextRoundTrip) {
    TMtx m;
    // These values have at most 15 significant digits, so the decimal text leads back to the same
    // double. A value such as 1.0 / 3.0 would not survive this format bit for bit.
    m.SetIt(2, 3, true, {0.5, -1.25, 3, 0, 0, 4, -7.75, 8, 1e-3, -2e10, 0.1, 0.2});
    TStringList L;
    m.ValuesToStrings(L);  // tab, general form: 15 significant digits
    TMtx r;
    r.StringsToValues(L);
    EXPECT_TRUE(TMtxState(r) == TMtxState(m));
}

// ================================================================== grids

TEST(PersistenceGrid, MatrixLayoutWithHeaders) {
    TMtx m;
    m.SetIt(2, 2, true, {1, 2, 3, 4, 5, 6, 7, 8});
    TStringGrid G(6, 4);
    // The arguments after the grid are row and column, while Cells takes the column first. The
    // headers take one row and one column at the destination, so the values start at row 2, column
    // 1, and each complex element fills two columns.
    m.ValuesToGrid(G, 1, 0, "0.0", true);
    const char* Expected[4][6] = {
        {"", "", "", "", "", ""},
        {"", "0-Re", "0-Im", "1-Re", "1-Im", ""},
        {"0", "1.0", "2.0", "3.0", "4.0", ""},
        {"1", "5.0", "6.0", "7.0", "8.0", ""},
    };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 6; ++c) EXPECT_EQ(G.Cells(c, r), Expected[r][c]) << "cell (" << c << ", " << r << ")";

    TMtx Back;
    // Reading from a grid fills what the target has room for, so size and kind must be set before
    // the call.
    Back.Size(2, 2, true);
    Back.GridToValues(G, 1, 0, true);
    EXPECT_TRUE(SameBits(Back.Values1D(), m.Values1D(), 8));
}

TEST(PersistenceGrid, VectorLayouts) {
    struct {
        const char* Name;
        bool Complex, Vertical, Headers;
        // Vertical puts one element in each row, with the imaginary part in the next column.
        // Horizontal puts all doubles side by side in one row. With headers the values move one
        // row down and one column to the right.
        std::vector<std::vector<std::string>> Rows;  // expected grid from (0, 0), 4 x 3
    } Cases[] = {
        {"real vertical headers", false, true, true, {{"", "0", "", ""}, {"0", "1", "", ""}, {"1", "2", "", ""}}},
        {"real vertical", false, true, false, {{"1", "", "", ""}, {"2", "", "", ""}, {"", "", "", ""}}},
        {"complex vertical headers", true, true, true, {{"", "0-Re", "0-Im", ""}, {"0", "1", "2", ""}, {"1", "3", "4", ""}}},
        {"real horizontal headers", false, false, true, {{"", "0", "1", ""}, {"0", "1", "2", ""}, {"", "", "", ""}}},
        {"complex horizontal", true, false, false, {{"1", "2", "3", "4"}, {"", "", "", ""}, {"", "", "", ""}}},
    };
    for (auto& Case : Cases) {
        TVec v;
        if (Case.Complex)
            v.SetIt(true, {1, 2, 3, 4});
        else
            v.SetIt(false, {1, 2});
        TStringGrid G(4, 3);
        int Changes = 0;
        // Counts notifications: a listener must be called once when the whole block is written and
        // not for every cell.
        G.OnChange = [&] { ++Changes; };
        v.ValuesToGrid(G, 0, 0, "0", Case.Headers, Case.Vertical);
        EXPECT_EQ(Changes, 1) << Case.Name << ": one notification per call";
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(G.Cells(c, r), Case.Rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])
                    << Case.Name << " cell (" << c << ", " << r << ")";
        TVec Back;
        Back.Size(v.Length(), v.Complex());
        Back.GridToValues(G, 0, 0, Case.Headers, Case.Vertical);
        EXPECT_TRUE(TVecState(Back) == TVecState(v)) << Case.Name;
    }
}

TEST(PersistenceGrid, ChecksAndMessages) {
    TVec v;
    v.SetIt(false, {1, 2, 3, 4, 5});
    TVec c;
    c.SetIt(true, {1, 2});
    TMtx m;
    m.SetIt(3, 2, false, {1, 2, 3, 4, 5, 6});
    TStringGrid Small(2, 2);
    TStringGrid Tiny(1, 1);
    struct {
        const char* Name;
        std::function<void()> Call;
        // Writing tolerates one row or column too few, reading does not. Five values into 2 rows
        // fail because 2 + 1 < 5; with headers, reading 2 columns fails because only 2 - 0 - 1 = 1
        // remains. Even a vector of length 0 needs room for one number, or two if complex.
        const char* Message;
    } Cases[] = {
        {"vector vertical rows", [&] { v.ValuesToGrid(Small, 0, 0, "0", false, true); }, "(Dst.RowCount+1) < fLength"},
        {"complex vertical cols", [&] { c.ValuesToGrid(Tiny, 0, 0, "0", false, true); }, "(Dst.ColCount) < (1+Integer(FComplex))"},
        {"vector horizontal cols", [&] { v.ValuesToGrid(Small, 0, 0, "0", false, false); }, "(Dst.ColCount+1) < fLength"},
        {"complex horizontal rows", [&] { c.ValuesToGrid(Tiny, 0, 0, "0", false, false); }, "(Dst.RowCount+1) < (2+Integer(FComplex)"},
        {"matrix cols", [&] { m.ValuesToGrid(Small, 0, 2, "0", false); }, "(Dst.ColCount+1) < (Src.Cols*(1+Integer(Src.Complex))+DstCol)"},
        {"matrix rows", [&] { m.ValuesToGrid(Small, 1, 0, "0", false); }, "(Dst.RowCount+1) < (Src.Rows+DstRow)"},
        {"vector room", [&] { v.GridToValues(Small, 0, 0, false, true); }, "(fLength) > (Len)"},
        {"complex room", [&] { TVec e; e.Size(0, true); e.GridToValues(Small, 1, 0, false, true); }, "2 > (Len)"},
        {"real room", [&] { TVec e; e.GridToValues(Small, 1, 0, true, true); }, "1 > (Len)"},
        {"matrix cols with headers", [&] { m.GridToValues(Small, 0, 0, true); }, "(Cols) > (Src.ColCount-SrcCol-1)"},
        {"matrix rows with headers", [&] { TMtx n; n.Size(2, 1); n.GridToValues(Small, 0, 0, true); }, "(Rows) > (Src.RowCount-SrcRow-1)"},
        {"matrix cols to read", [&] { m.GridToValues(Small, 0, 1, false); }, "(Cols) > (Src.ColCount-SrcCol)"},
        {"matrix rows to read", [&] { m.GridToValues(Small, 0, 0, false); }, "(Rows) > (Src.RowCount-SrcRow)"},
        {"negative destination", [&] { m.ValuesToGrid(Small, -1, 0, "0", false); }, "Grid index out of range"},
    };
    for (auto& Case : Cases) {
        const TVecState VBefore(v);
        const TMtxState MBefore(m);
        EXPECT_EQ(RaisedMessage(Case.Call), Case.Message) << Case.Name;
        EXPECT_TRUE(TVecState(v) == VBefore) << Case.Name;
        EXPECT_TRUE(TMtxState(m) == MBefore) << Case.Name;
    }
    // The grid is shared by the cases, so one look at the end covers them all, including the
    // negative row that passes the room check and is refused by the grid.
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 2; ++col) EXPECT_EQ(Small.Cells(col, r), "") << "nothing written by failed checks";
}

TEST(PersistenceGrid, GridGrowsWhereTheRoomCheckAllowsMore) {
    // The room checks allow one row (and with headers one more) beyond the grid: the grid grows
    // so that no value is lost.
    TMtx m;
    m.SetIt(3, 1, false, {1, 2, 3});
    TStringGrid G(2, 2);
    // Three values and a header row need 4 rows. The check compares 2 + 1 with 3 and lets the call
    // through, so the grid has to grow by two rows.
    m.ValuesToGrid(G, 0, 0, "0", true);
    EXPECT_EQ(G.RowCount(), 4);
    EXPECT_EQ(G.Cells(1, 3), "3");
    // Column 0 holds the row headers, which count from 0, so the third value stands beside "2".
    EXPECT_EQ(G.Cells(0, 3), "2");
}

TEST(PersistenceGrid, UnparsableCellLeavesObjectsAlone) {
    TStringGrid G(2, 3);
    // The bad cell is in the middle: "1" above it parses well, so code that stored values as it
    // went would already have changed the first element.
    G.SetCell(0, 0, "1").SetCell(0, 1, "x").SetCell(0, 2, "3");
    TVec v = MakeVec(3, false);
    const TVecState Before(v);
    EXPECT_EQ(RaisedMessage([&] { v.GridToValues(G, 0, 0, false, true); }), "'x' is not a valid floating point value");
    EXPECT_TRUE(TVecState(v) == Before);
    TMtx m = MakeMtx(3, 1, false);
    const TMtxState MBefore(m);
    EXPECT_EQ(RaisedMessage([&] { m.GridToValues(G, 0, 0, false); }), "'x' is not a valid floating point value");
    EXPECT_TRUE(TMtxState(m) == MBefore);
}

TEST(PersistenceText, RefusesAMatrixOutOfProportionToItsText) {
    TStringList L;
    // The first line has 999 delimiters and a last field, so it sets 1000 columns. Each of the
    // 1100 empty lines would cost a full row of NaN: 1101000 values from about a thousand
    // characters.
    L.Add(std::string(999, ';') + "1");
    for (int i = 0; i < 1100; ++i) L.Add("");
    TMtx m = MakeMtx(2, 2, false);
    const TMtxState Before(m);
    EXPECT_EQ(RaisedMessage([&] { m.StringsToValues(L, ";"); }), "StringsToValues: 1101 x 1000 values are too many for the text");
    EXPECT_TRUE(TMtxState(m) == Before);
}

// ================================================================== kept fuzzer inputs

TEST(PersistenceFuzzInputs, KeptInputsBehave) {
    struct {
        const char* Target;
        // A check takes the raw bytes of one input and returns a message, which is empty when the
        // input behaved as it should.
        std::string (*Check)(const std::uint8_t*, std::size_t);
    } Targets[] = {
        {"vec_stream", FuzzChecks::CheckVecStream},
        {"mtx_stream", FuzzChecks::CheckMtxStream},
        {"strings_to_values", FuzzChecks::CheckStringsToValues},
    };
    const std::filesystem::path Root = std::filesystem::path(TESMORA_TEST_DATA) / "fuzz";
    const std::filesystem::path Seeds = std::filesystem::path(TESMORA_TEST_DATA) / ".." / ".." / "fuzz" / "corpus";
    int Inputs = 0;
    for (const auto& Target : Targets)
        for (const auto& Dir : {Root / Target.Target, Seeds / Target.Target}) {
            // Either folder may be absent for a target; it is then skipped, because
            // directory_iterator would throw on a missing path.
            if (!std::filesystem::is_directory(Dir)) continue;
            for (const auto& Entry : std::filesystem::directory_iterator(Dir)) {
                std::ifstream In(Entry.path(), std::ios::binary);
                const std::string Data((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
                EXPECT_EQ(Target.Check(reinterpret_cast<const std::uint8_t*>(Data.data()), Data.size()), "")
                    << Entry.path();
                ++Inputs;
            }
        }
    // Without this count the test would pass when the data path is wrong and no input is run at
    // all.
    EXPECT_GT(Inputs, 0) << "the seed inputs are part of the tree";
}
