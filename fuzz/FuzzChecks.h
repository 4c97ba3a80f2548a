// Properties every input must satisfy, shared by the libFuzzer targets and by the unit test
// that replays the inputs kept in tests/data/fuzz/. Each check returns "" when the input
// behaved, or what went wrong.
//
// Loading may fail, but only through the library exception, and a failure leaves the object as
// it was. A load that succeeds gives an object that saves and loads back bit for bit. A stream
// that cannot seek (a pipe) gives the same outcome as one that can.
#pragma once

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <istream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <tesmora/Pellaro.h>
#include <tesmora/Strings.h>

namespace Tesmora::FuzzChecks {

class TPipeBuf : public std::streambuf {
public:
    explicit TPipeBuf(const std::string& Data) : FData(Data) { setg(FData.data(), FData.data(), FData.data() + FData.size()); }

private:
    std::string FData;
};

inline std::vector<unsigned char> Bits(const double* p, int n) {
    std::vector<unsigned char> b(static_cast<std::size_t>(n) * sizeof(double));
    if (n > 0) std::memcpy(b.data(), p, b.size());
    return b;
}

inline std::string Describe(const TVec& v) {
    return std::to_string(v.Complex()) + "/" + std::to_string(v.Length()) + "/" + std::to_string(v.ConditionCheck);
}
inline std::string Describe(const TMtx& m) {
    return std::to_string(m.Complex()) + "/" + std::to_string(m.Rows()) + "x" + std::to_string(m.Cols()) + "/" +
           std::to_string(m.ConditionCheck) + std::to_string(m.AutoMtxType) + std::to_string(m.EigGenType) +
           std::to_string(m.Balance) + std::to_string(m.ConditionNumber) + std::to_string(m.RefineSolution()) +
           std::to_string(m.TriangleForm) + std::to_string(m.TriangleUnit) + "/" + std::to_string(m.SuperDiag) + "/" +
           std::to_string(m.SubDiag);
}
inline std::vector<unsigned char> Bits(const TVec& v) { return Bits(v.Values(), v.DoubleCount()); }
inline std::vector<unsigned char> Bits(const TMtx& m) { return Bits(m.Values1D(), m.DoubleCount()); }

inline void Prefill(TVec& v) { v.SetIt(true, {1, 2, 3, 4}); }
inline void Prefill(TMtx& m) {
    m.SetIt(2, 2, false, {1, 2, 3, 4});
    m.SubDiag = 7;
}

// Loads Data into a prefilled T from a seekable or a pipe stream; Outcome receives the error
// message or "ok".
template <class T>
std::string LoadOnce(const std::string& Data, bool Pipe, T& Obj, std::string& Outcome) {
    Prefill(Obj);
    const std::string Before = Describe(Obj);
    const auto BeforeBits = Bits(Obj);
    TPipeBuf Buf(Data);
    std::istream PipeStream(&Buf);
    std::istringstream StringStream(Data);
    std::istream& In = Pipe ? static_cast<std::istream&>(PipeStream) : StringStream;
    try {
        Obj.LoadFromStream(In);
        Outcome = "ok";
    } catch (const Exception& E) {
        Outcome = E.what();
        if (Describe(Obj) != Before || Bits(Obj) != BeforeBits) return "a failed load changed the object: " + Outcome;
    }
    return "";
}

template <class T>
std::string CheckStream(const std::uint8_t* Data, std::size_t Size) {
    const std::string Input(reinterpret_cast<const char*>(Data), Size);
    T Seekable;
    T Piped;
    std::string SeekOutcome;
    std::string PipeOutcome;
    std::string Error = LoadOnce(Input, false, Seekable, SeekOutcome);
    if (Error.empty()) Error = LoadOnce(Input, true, Piped, PipeOutcome);
    if (!Error.empty()) return Error;
    if (SeekOutcome != PipeOutcome) return "seekable and pipe streams disagree: " + SeekOutcome + " | " + PipeOutcome;
    if (SeekOutcome != "ok") return "";
    if (Describe(Seekable) != Describe(Piped) || Bits(Seekable) != Bits(Piped)) return "seekable and pipe loads differ";
    // what loaded saves and loads back bit for bit
    std::stringstream Again;
    Seekable.SaveToStream(Again);
    T Back;
    try {
        Back.LoadFromStream(Again);
    } catch (const Exception& E) {
        return std::string("a saved object does not load back: ") + E.what();
    }
    if (Describe(Back) != Describe(Seekable) || Bits(Back) != Bits(Seekable)) return "round trip differs";
    return "";
}

inline std::string CheckVecStream(const std::uint8_t* Data, std::size_t Size) { return CheckStream<TVec>(Data, Size); }
inline std::string CheckMtxStream(const std::uint8_t* Data, std::size_t Size) { return CheckStream<TMtx>(Data, Size); }

// The first byte picks the delimiter and the range of the ranged form; the rest is the text.
inline std::string CheckStringsToValues(const std::uint8_t* Data, std::size_t Size) {
    if (Size == 0) return "";
    static const char* const Delimiters[] = {";", "\t", ",", " ", ", ", "ii"};
    const std::string Delimiter = Delimiters[Data[0] % 6];
    TStringList List;
    List.SetText(std::string(reinterpret_cast<const char*>(Data + 1), Size - 1));

    TMtx m;
    Prefill(m);
    std::string Before = Describe(m);
    auto BeforeBits = Bits(m);
    try {
        m.StringsToValues(List, Delimiter);
        if (m.Rows() != List.Count()) return "row count differs from the line count";
    } catch (const Exception&) {
        if (Describe(m) != Before || Bits(m) != BeforeBits) return "a failed parse changed the matrix";
    }

    // ranged form into a fixed 3 x 3 matrix of either kind
    const bool Complex = (Data[0] & 0x40) != 0;
    std::vector<double> Initial(Complex ? 18 : 9);
    for (std::size_t i = 0; i < Initial.size(); ++i) Initial[i] = static_cast<double>(i + 1);
    TMtx r;
    r.SetIt(3, 3, Complex, Initial);
    r.ConditionCheck = (Data[0] & 0x80) != 0;
    Before = Describe(r);
    BeforeBits = Bits(r);
    const int Row = (Data[0] >> 3) & 3;
    const int Col = (Data[0] >> 5) & 1;
    try {
        r.StringsToValues(List, 0, std::min(List.Count(), 3), Row, Col, Delimiter);
    } catch (const Exception&) {
        if (Describe(r) != Before || Bits(r) != BeforeBits) return "a failed ranged parse changed the matrix";
    }
    return "";
}

}  // namespace Tesmora::FuzzChecks
