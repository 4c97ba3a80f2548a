// Writing and reading component streams (format in ComponentStream.h).
//
// Vectors and matrices are value types of the matrix core, not persistent objects, so their
// published properties are listed here rather than in property tables of their own. Their
// "DataValues" record is the one LoadFromStream reads; that reader already checks the header
// against the bytes present, and the published sizes must agree with it, so no line of a stream
// can make the reader allocate more than the stream's own bytes describe.
//
// The reader works in two passes: a parse of the whole text into a tree of entries (so that a
// truncated or malformed stream fails before any component exists), then the creation of the
// components and the application of the entries through the setters. Effects outside the
// components that a setter asks for (AfterComponentRead) wait until the whole read succeeded.
#include <tesmora/ComponentStream.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <vector>

#include <tesmora/ClassRegistry.h>
#include <tesmora/Pellaro.h>

namespace Tesmora {

namespace {

// Nesting of owned components a reader accepts; deeper streams are rejected, not recursed into.
constexpr int MaxDepth = 32;
constexpr int HexBytesPerLine = 32;
constexpr int MaxBandWidth = 1 << 24;  // as the matrix record's header allows

const char* const TriangleFormNames[] = {"tfLower", "tfUpper"};
const char* const ConditionNumberNames[] = {"cnNone", "cnNorm1", "cnNormInf"};
const char* const BalanceNames[] = {"btNone", "btScale", "btPerm", "btFull"};
const char* const EigGenTypeNames[] = {"etAzBz", "etABz", "etBAz"};

std::string Lower(std::string_view S) {
    std::string R(S);
    for (char& c : R) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return R;
}

bool SameText(std::string_view A, std::string_view B) { return Lower(A) == Lower(B); }

// ================================================================== writing

std::string DoubleText(double V) {
    if (std::isnan(V)) return "NAN";
    if (std::isinf(V)) return V > 0 ? "INF" : "-INF";
    char Buf[64];
    const auto Res = std::to_chars(Buf, Buf + sizeof Buf, V);
    return std::string(Buf, Res.ptr);
}

std::string QuotedText(const std::string& S) {
    if (S.empty()) return "''";
    std::string R;
    bool Open = false;
    for (const char Ch : S) {
        const auto c = static_cast<unsigned char>(Ch);
        if (c < 32 || c == 127) {
            if (Open) R += '\'';
            Open = false;
            R += '#' + std::to_string(c);
        } else {
            if (!Open) R += '\'';
            Open = true;
            R += Ch;
            if (Ch == '\'') R += '\'';
        }
    }
    if (Open) R += '\'';
    return R;
}

std::string EnumText(std::span<const char* const> Names, int Ordinal) {
    if (Ordinal >= 0 && static_cast<std::size_t>(Ordinal) < Names.size()) return Names[static_cast<std::size_t>(Ordinal)];
    return std::to_string(Ordinal);
}

bool SameValue(const TPropertyValue& A, const TPropertyValue& B) {
    if (A.index() != B.index()) return false;
    if (const double* a = std::get_if<double>(&A)) {
        const double b = std::get<double>(B);
        return (std::isnan(*a) && std::isnan(b)) || (*a == b && std::signbit(*a) == std::signbit(b));
    }
    return A == B;
}

class TWriter {
public:
    explicit TWriter(std::ostream& Out) : FOut(Out) {}

    void Object(const TComponent& C, int Depth) {
        const std::string Indent(static_cast<std::size_t>(2 * Depth), ' ');
        FOut << Indent << "object " << (C.Name().empty() ? "" : C.Name() + ": ") << C.ClassName() << '\n';
        Properties(C, "", Indent + "  ");
        for (int i = 0; i < C.ComponentCount(); ++i) Object(*C.Components(i), Depth + 1);
        FOut << Indent << "end\n";
    }

private:
    void Line(const std::string& Indent, const std::string& Path, const std::string& Value) {
        FOut << Indent << Path << " = " << Value << '\n';
    }

    void Binary(const std::string& Indent, const std::string& Path, const std::string& Bytes) {
        static const char Hex[] = "0123456789ABCDEF";
        FOut << Indent << Path << " = {";
        for (std::size_t i = 0; i < Bytes.size(); ++i) {
            if (i % HexBytesPerLine == 0) FOut << '\n' << Indent << "  ";
            const auto b = static_cast<unsigned char>(Bytes[i]);
            FOut << Hex[b >> 4] << Hex[b & 15];
        }
        FOut << "}\n";
    }

    void Properties(const TPersistent& P, const std::string& Prefix, const std::string& Indent) {
        for (const TPropertyInfo& Info : P.Properties().Items()) {
            if (!Info.Stored) continue;
            const std::string Path = Prefix + Info.Name;
            switch (Info.Kind) {
                case TPropertyKind::Vector: Vector(Info.GetVector(P), Path + ".", Indent); break;
                case TPropertyKind::Matrix: Matrix(Info.GetMatrix(P), Path + ".", Indent); break;
                case TPropertyKind::Object:
                    if (const TPersistent* Sub = Info.GetObject(P)) Properties(*Sub, Path + ".", Indent);
                    break;
                default: {
                    const TPropertyValue V = Info.GetValue(P);
                    if (Info.DefaultValue && SameValue(V, *Info.DefaultValue)) break;
                    Line(Indent, Path, ValueText(Info, V));
                }
            }
        }
    }

    static std::string ValueText(const TPropertyInfo& Info, const TPropertyValue& V) {
        switch (Info.Kind) {
            case TPropertyKind::Boolean: return std::get<bool>(V) ? "True" : "False";
            case TPropertyKind::Integer: return std::to_string(std::get<int>(V));
            case TPropertyKind::Double: return DoubleText(std::get<double>(V));
            case TPropertyKind::String: return QuotedText(std::get<std::string>(V));
            case TPropertyKind::Enumeration: return EnumText(Info.EnumNames, std::get<int>(V));
            default: return "";
        }
    }

    void Vector(const TVec& V, const std::string& P, const std::string& Indent) {
        if (V.Complex()) Line(Indent, P + "Complex", "True");
        if (!V.ConditionCheck) Line(Indent, P + "ConditionCheck", "False");
        if (!V.Caption.empty()) Line(Indent, P + "Caption", QuotedText(V.Caption));
        if (V.Length() != 0) Line(Indent, P + "Length", std::to_string(V.Length()));
        std::ostringstream Record;
        V.SaveToStream(Record, prDouble);
        Binary(Indent, P + "DataValues", Record.str());
    }

    void Matrix(const TMtx& M, const std::string& P, const std::string& Indent) {
        if (M.Rows() != 0) Line(Indent, P + "Rows", std::to_string(M.Rows()));
        if (M.Cols() != 0) Line(Indent, P + "Cols", std::to_string(M.Cols()));
        if (M.Complex()) Line(Indent, P + "Complex", "True");
        if (!M.ConditionCheck) Line(Indent, P + "ConditionCheck", "False");
        if (!M.Caption.empty()) Line(Indent, P + "Caption", QuotedText(M.Caption));
        if (M.AutoMtxType) Line(Indent, P + "AutoMtxType", "True");
        if (M.TriangleForm != tfUpper) Line(Indent, P + "TriangleForm", EnumText(TriangleFormNames, M.TriangleForm));
        if (M.TriangleUnit) Line(Indent, P + "TriangleUnit", "True");
        if (M.ConditionNumber != cnNone)
            Line(Indent, P + "ConditionNumber", EnumText(ConditionNumberNames, M.ConditionNumber));
        if (M.RefineSolution()) Line(Indent, P + "RefineSolution", "True");
        if (M.Balance != btFull) Line(Indent, P + "Balance", EnumText(BalanceNames, M.Balance));
        if (M.EigGenType != etAzBz) Line(Indent, P + "EigGenType", EnumText(EigGenTypeNames, M.EigGenType));
        if (M.SubDiag != 0) Line(Indent, P + "SubDiag", std::to_string(M.SubDiag));
        if (M.SuperDiag != 0) Line(Indent, P + "SuperDiag", std::to_string(M.SuperDiag));
        std::ostringstream Record;
        M.SaveToStream(Record, prDouble);
        Binary(Indent, P + "DataValues", Record.str());
    }

    std::ostream& FOut;
};

// ================================================================== parsing

enum class TTokenKind { Word, String, Binary, Equals, Colon, EndOfText };

struct TToken {
    TTokenKind Kind = TTokenKind::EndOfText;
    std::string Text;  // word, decoded string or decoded bytes
    int Line = 1;
};

[[noreturn]] void ReadError(int Line, const std::string& What) {
    throw Exception("Error reading component stream at line " + std::to_string(Line) + ": " + What);
}

bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '+' || c == '-';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

class TLexer {
public:
    explicit TLexer(std::string_view Text) : FText(Text) {}

    const TToken& Peek() {
        if (!FHasPeek) {
            FPeek = Scan();
            FHasPeek = true;
        }
        return FPeek;
    }
    TToken Next() {
        Peek();
        FHasPeek = false;
        return std::move(FPeek);
    }

private:
    bool AtEnd() const { return FPos >= FText.size(); }
    char Cur() const { return FText[FPos]; }

    void SkipSpace() {
        while (!AtEnd() && std::isspace(static_cast<unsigned char>(Cur()))) {
            if (Cur() == '\n') ++FLine;
            ++FPos;
        }
    }

    TToken Scan() {
        SkipSpace();
        TToken T;
        T.Line = FLine;
        if (AtEnd()) return T;
        const char c = Cur();
        if (c == '=' || c == ':') {
            ++FPos;
            T.Kind = c == '=' ? TTokenKind::Equals : TTokenKind::Colon;
        } else if (c == '\'' || c == '#') {
            T.Kind = TTokenKind::String;
            T.Text = ScanString();
        } else if (c == '{') {
            T.Kind = TTokenKind::Binary;
            T.Text = ScanBinary();
        } else if (IsWordChar(c)) {
            T.Kind = TTokenKind::Word;
            const std::size_t Start = FPos;
            while (!AtEnd() && IsWordChar(Cur())) ++FPos;
            T.Text = std::string(FText.substr(Start, FPos - Start));
        } else {
            ReadError(FLine, "unexpected character (code " + std::to_string(static_cast<unsigned char>(c)) + ")");
        }
        return T;
    }

    std::string ScanString() {
        std::string S;
        while (!AtEnd() && (Cur() == '\'' || Cur() == '#')) {
            if (Cur() == '\'') {
                ++FPos;
                for (;;) {
                    if (AtEnd() || Cur() == '\n' || Cur() == '\r') ReadError(FLine, "unterminated string");
                    if (Cur() == '\'') {
                        if (FPos + 1 < FText.size() && FText[FPos + 1] == '\'') {
                            S += '\'';
                            FPos += 2;
                            continue;
                        }
                        ++FPos;
                        break;
                    }
                    S += Cur();
                    ++FPos;
                }
            } else {
                ++FPos;
                int Code = 0;
                int Digits = 0;
                while (!AtEnd() && std::isdigit(static_cast<unsigned char>(Cur())) && Digits < 4) {
                    Code = Code * 10 + (Cur() - '0');
                    ++Digits;
                    ++FPos;
                }
                if (Digits == 0 || Code > 255) ReadError(FLine, "bad character code in a string");
                S += static_cast<char>(Code);
            }
        }
        return S;
    }

    std::string ScanBinary() {
        const int StartLine = FLine;
        ++FPos;  // '{'
        std::string Bytes;
        int High = -1;
        for (;;) {
            SkipSpace();
            if (AtEnd()) ReadError(StartLine, "unterminated binary value");
            if (Cur() == '}') {
                ++FPos;
                break;
            }
            const int d = HexDigit(Cur());
            if (d < 0) ReadError(FLine, "bad hexadecimal digit in a binary value");
            ++FPos;
            if (High < 0) {
                High = d;
            } else {
                Bytes += static_cast<char>((High << 4) | d);
                High = -1;
            }
        }
        if (High >= 0) ReadError(StartLine, "odd number of hexadecimal digits in a binary value");
        return Bytes;
    }

    std::string_view FText;
    std::size_t FPos = 0;
    int FLine = 1;
    TToken FPeek;
    bool FHasPeek = false;
};

struct TEntry {
    std::string Path;
    TToken Value;
};

struct TNode {
    std::string Name;
    std::string ClassName;
    int Line = 1;
    std::vector<TEntry> Entries;
    std::vector<TNode> Children;
};

bool IsIdent(std::string_view S) {
    if (S.empty() || !(std::isalpha(static_cast<unsigned char>(S[0])) || S[0] == '_')) return false;
    return std::all_of(S.begin(), S.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

bool IsPath(std::string_view S) {
    std::size_t Start = 0;
    for (;;) {
        const std::size_t Dot = S.find('.', Start);
        if (!IsIdent(S.substr(Start, Dot == std::string_view::npos ? std::string_view::npos : Dot - Start))) return false;
        if (Dot == std::string_view::npos) return true;
        Start = Dot + 1;
    }
}

class TParser {
public:
    explicit TParser(std::string_view Text) : FLex(Text) {}

    TNode Root() {
        TNode N = Object(0);
        const TToken& T = FLex.Peek();
        if (T.Kind != TTokenKind::EndOfText) ReadError(T.Line, "text after the end of the object");
        return N;
    }

private:
    TToken Expect(TTokenKind Kind, const char* What) {
        TToken T = FLex.Next();
        if (T.Kind != Kind) ReadError(T.Line, T.Kind == TTokenKind::EndOfText ? std::string("unexpected end of text, ") + What + " expected"
                                                                              : std::string(What) + " expected");
        return T;
    }

    TNode Object(int Depth) {
        TToken Head = Expect(TTokenKind::Word, "'object'");
        if (!SameText(Head.Text, "object")) ReadError(Head.Line, "'object' expected");
        if (Depth > MaxDepth) ReadError(Head.Line, "objects nested too deeply");
        TNode N;
        N.Line = Head.Line;
        TToken First = Expect(TTokenKind::Word, "a class name");
        if (FLex.Peek().Kind == TTokenKind::Colon) {
            FLex.Next();
            N.Name = First.Text;
            N.ClassName = Expect(TTokenKind::Word, "a class name").Text;
        } else {
            N.ClassName = First.Text;
        }
        if (!IsIdent(N.ClassName)) ReadError(N.Line, "'" + N.ClassName + "' is not a class name");
        for (;;) {
            const TToken& T = FLex.Peek();
            if (T.Kind != TTokenKind::Word) ReadError(T.Line, T.Kind == TTokenKind::EndOfText ? "unexpected end of text, 'end' expected"
                                                                                              : "a property name expected");
            if (SameText(T.Text, "end")) {
                FLex.Next();
                return N;
            }
            if (SameText(T.Text, "object")) {
                N.Children.push_back(Object(Depth + 1));
                continue;
            }
            TToken Name = FLex.Next();
            if (!IsPath(Name.Text)) ReadError(Name.Line, "'" + Name.Text + "' is not a property name");
            Expect(TTokenKind::Equals, "'='");
            TToken Value = FLex.Next();
            if (Value.Kind != TTokenKind::Word && Value.Kind != TTokenKind::String && Value.Kind != TTokenKind::Binary)
                ReadError(Value.Line, Value.Kind == TTokenKind::EndOfText ? "unexpected end of text, a value expected"
                                                                          : "a value expected");
            N.Entries.push_back({std::move(Name.Text), std::move(Value)});
        }
    }

    TLexer FLex;
};

// ================================================================== applying

[[noreturn]] void BadValue(const TEntry& E) { ReadError(E.Value.Line, "invalid value for property " + E.Path); }

bool BoolValue(const TEntry& E) {
    if (E.Value.Kind == TTokenKind::Word) {
        if (SameText(E.Value.Text, "True")) return true;
        if (SameText(E.Value.Text, "False")) return false;
    }
    BadValue(E);
}

int IntValue(const TEntry& E, long long Lo = INT_MIN, long long Hi = INT_MAX) {
    if (E.Value.Kind != TTokenKind::Word) BadValue(E);
    std::string_view S = E.Value.Text;
    if (!S.empty() && S[0] == '+') S.remove_prefix(1);
    long long V = 0;
    const auto Res = std::from_chars(S.data(), S.data() + S.size(), V);
    if (S.empty() || Res.ec != std::errc() || Res.ptr != S.data() + S.size() || V < Lo || V > Hi) BadValue(E);
    return static_cast<int>(V);
}

double DoubleValue(const TEntry& E) {
    if (E.Value.Kind != TTokenKind::Word) BadValue(E);
    std::string_view S = E.Value.Text;
    if (!S.empty() && S[0] == '+') S.remove_prefix(1);
    double V = 0;
    const auto Res = std::from_chars(S.data(), S.data() + S.size(), V);
    if (S.empty() || Res.ec != std::errc() || Res.ptr != S.data() + S.size()) BadValue(E);
    return V;
}

std::string StringValue(const TEntry& E) {
    if (E.Value.Kind != TTokenKind::String) BadValue(E);
    return E.Value.Text;
}

int EnumValue(const TEntry& E, std::span<const char* const> Names) {
    if (E.Value.Kind != TTokenKind::Word) BadValue(E);
    const std::optional<int> O = EnumOrdinal(Names, E.Value.Text);
    if (!O) BadValue(E);
    return *O;
}

// Runs f, turning a library error into a reading error at Line.
template <class F>
void AtLine(int Line, F&& f) {
    try {
        f();
    } catch (const Exception& Ex) {
        const std::string Msg = Ex.what();
        if (Msg.rfind("Error reading component stream", 0) == 0) throw;
        ReadError(Line, Msg);
    }
}

// The lines of one vector or matrix property, applied together once its last line is read.
struct TDataGroup {
    TPersistent* Owner = nullptr;
    const TPropertyInfo* Info = nullptr;
    std::string Path;
    int Line = 0;
    std::vector<std::pair<std::string, const TEntry*>> Fields;  // sub-property (lower case), entry

    const TEntry* Field(const char* Name) const {
        for (const auto& [Key, E] : Fields)
            if (Key == Name) return E;
        return nullptr;
    }
};

class TApplier {
public:
    void Node(const TNode& N, TComponent& C, std::vector<TComponent*>& ReadOrder) {
        C.BeginLoading();
        ReadOrder.push_back(&C);
        AtLine(N.Line, [&] { C.SetName(N.Name); });
        Entries(N, C);
        for (const TNode& Child : N.Children) {
            std::unique_ptr<TComponent> P;
            AtLine(Child.Line, [&] {
                P = CreateComponent(Child.ClassName);
                P->SetName(Child.Name);
                C.InsertComponent(P.get());
            });
            TComponent* Raw = P.release();
            Node(Child, *Raw, ReadOrder);
        }
    }

private:
    void Entries(const TNode& N, TComponent& C) {
        std::set<std::string> Seen;
        std::set<std::string> DataSeen;
        TDataGroup Group;
        for (const TEntry& E : N.Entries) {
            const std::string Key = Lower(E.Path);
            if (!Seen.insert(Key).second) ReadError(E.Value.Line, "property " + E.Path + " given twice");

            // walk the path through nested objects down to a scalar or a data object
            TPersistent* Obj = &C;
            std::size_t Start = 0;
            for (;;) {
                const std::size_t Dot = E.Path.find('.', Start);
                const std::string Seg = E.Path.substr(Start, Dot == std::string::npos ? std::string::npos : Dot - Start);
                const TPropertyInfo* Info = Obj->Properties().Find(Seg);
                if (!Info) ReadError(E.Value.Line, "property " + E.Path + " does not exist");
                if (Info->Kind == TPropertyKind::Object) {
                    TPersistent* Sub = Dot == std::string::npos ? nullptr : Info->GetObject(*Obj);
                    if (!Sub) BadValue(E);
                    Obj = Sub;
                    Start = Dot + 1;
                    continue;
                }
                if (Info->Kind == TPropertyKind::Vector || Info->Kind == TPropertyKind::Matrix) {
                    if (Dot == std::string::npos || E.Path.find('.', Dot + 1) != std::string::npos)
                        ReadError(E.Value.Line, "property " + E.Path + " does not exist");
                    const std::string DataPath = Lower(E.Path.substr(0, Dot));
                    if (Group.Info && (Group.Owner != Obj || Group.Info != Info)) Flush(Group);
                    if (!Group.Info) {
                        if (!DataSeen.insert(DataPath).second)
                            ReadError(E.Value.Line, "the lines of " + E.Path.substr(0, Dot) + " are not together");
                        Group.Owner = Obj;
                        Group.Info = Info;
                        Group.Path = E.Path.substr(0, Dot);
                        Group.Line = E.Value.Line;
                    }
                    Group.Fields.emplace_back(Lower(E.Path.substr(Dot + 1)), &E);
                    break;
                }
                if (Dot != std::string::npos) ReadError(E.Value.Line, "property " + E.Path + " does not exist");
                if (Group.Info) Flush(Group);
                Scalar(*Obj, *Info, E);
                break;
            }
        }
        if (Group.Info) Flush(Group);
    }

    static void Scalar(TPersistent& Obj, const TPropertyInfo& Info, const TEntry& E) {
        TPropertyValue V;
        switch (Info.Kind) {
            case TPropertyKind::Boolean: V = BoolValue(E); break;
            case TPropertyKind::Integer: V = IntValue(E); break;
            case TPropertyKind::Double: V = DoubleValue(E); break;
            case TPropertyKind::String: V = StringValue(E); break;
            case TPropertyKind::Enumeration: V = EnumValue(E, Info.EnumNames); break;
            default: BadValue(E);
        }
        AtLine(E.Value.Line, [&] { Info.SetValue(Obj, V); });
    }

    static void CheckFields(const TDataGroup& G, std::initializer_list<const char*> Allowed) {
        for (const auto& Field : G.Fields) {
            const std::string& Key = Field.first;
            if (std::none_of(Allowed.begin(), Allowed.end(), [&](const char* A) { return Key == Lower(A); }))
                ReadError(Field.second->Value.Line, "property " + Field.second->Path + " does not exist");
        }
    }

    template <class T>
    static void LoadRecord(const TDataGroup& G, T& Obj) {
        const TEntry* D = G.Field("datavalues");
        if (!D) ReadError(G.Line, "property " + G.Path + ".DataValues missing");
        if (D->Value.Kind != TTokenKind::Binary) BadValue(*D);
        std::istringstream Record(D->Value.Text);
        AtLine(D->Value.Line, [&] { Obj.LoadFromStream(Record); });
        if (Record.peek() != std::char_traits<char>::eof())
            ReadError(D->Value.Line, "property " + D->Path + " holds more than its record");
    }

    static void Mismatch(const TDataGroup& G, const char* What) {
        ReadError(G.Line, "property " + G.Path + "." + What + " does not match its DataValues");
    }

    static void Flush(TDataGroup& G) {
        const TEntry* E = nullptr;
        if (G.Info->Kind == TPropertyKind::Vector) {
            CheckFields(G, {"Complex", "ConditionCheck", "Caption", "Length", "DataValues"});
            TVec V;
            LoadRecord(G, V);
            if (((E = G.Field("complex")) ? BoolValue(*E) : false) != V.Complex()) Mismatch(G, "Complex");
            if (((E = G.Field("length")) ? IntValue(*E) : 0) != V.Length()) Mismatch(G, "Length");
            if ((E = G.Field("conditioncheck"))) V.ConditionCheck = BoolValue(*E);
            if ((E = G.Field("caption"))) V.Caption = StringValue(*E);
            AtLine(G.Line, [&] { G.Info->SetVector(*G.Owner, V); });
        } else {
            CheckFields(G, {"Rows", "Cols", "Complex", "ConditionCheck", "Caption", "AutoMtxType", "TriangleForm",
                            "TriangleUnit", "ConditionNumber", "RefineSolution", "Balance", "EigGenType", "SubDiag",
                            "SuperDiag", "DataValues"});
            TMtx M;
            LoadRecord(G, M);
            if (((E = G.Field("rows")) ? IntValue(*E) : 0) != M.Rows()) Mismatch(G, "Rows");
            if (((E = G.Field("cols")) ? IntValue(*E) : 0) != M.Cols()) Mismatch(G, "Cols");
            if (((E = G.Field("complex")) ? BoolValue(*E) : false) != M.Complex()) Mismatch(G, "Complex");
            if ((E = G.Field("conditioncheck"))) M.ConditionCheck = BoolValue(*E);
            if ((E = G.Field("caption"))) M.Caption = StringValue(*E);
            if ((E = G.Field("automtxtype"))) M.AutoMtxType = BoolValue(*E);
            if ((E = G.Field("triangleform"))) M.TriangleForm = static_cast<TTriangleForm>(EnumValue(*E, TriangleFormNames));
            if ((E = G.Field("triangleunit"))) M.TriangleUnit = BoolValue(*E);
            if ((E = G.Field("conditionnumber")))
                M.ConditionNumber = static_cast<TConditionNumber>(EnumValue(*E, ConditionNumberNames));
            if ((E = G.Field("refinesolution"))) M.SetRefineSolution(BoolValue(*E));
            if ((E = G.Field("balance"))) M.Balance = static_cast<TBalanceType>(EnumValue(*E, BalanceNames));
            if ((E = G.Field("eiggentype"))) M.EigGenType = static_cast<TEigGenType>(EnumValue(*E, EigGenTypeNames));
            if ((E = G.Field("subdiag"))) M.SubDiag = IntValue(*E, 0, MaxBandWidth);
            if ((E = G.Field("superdiag"))) M.SuperDiag = IntValue(*E, 0, MaxBandWidth);
            AtLine(G.Line, [&] { G.Info->SetMatrix(*G.Owner, M); });
        }
        G = TDataGroup();
    }
};

}  // namespace

// ================================================================== public entry points

void WriteComponent(std::ostream& Stream, const TComponent& Component) {
    TWriter(Stream).Object(Component, 0);
}

std::string ComponentToText(const TComponent& Component) {
    std::ostringstream S;
    WriteComponent(S, Component);
    return S.str();
}

void SaveComponentToFile(const std::string& FileName, const TComponent& Component) {
    const std::string Text = ComponentToText(Component);
    std::ofstream File(FileName, std::ios::binary | std::ios::trunc);
    if (!File) throw Exception("Cannot open file \"" + FileName + "\"");
    File.write(Text.data(), static_cast<std::streamsize>(Text.size()));
    File.flush();
    if (!File) throw Exception("Error writing file \"" + FileName + "\"");
}

namespace {

// The effects deferred by the read in progress on this thread; null outside a read.
thread_local std::vector<std::function<void()>>* PendingEffects = nullptr;

// One read's deferred effects. Commit hands them on once the read has succeeded (to the read
// that encloses this one, if a Loaded reads a stream of its own, or runs them); a read that
// fails leaves the scope without committing and the effects are dropped.
class TReadEffects {
public:
    TReadEffects() : FOuter(PendingEffects) { PendingEffects = &FEffects; }
    ~TReadEffects() { PendingEffects = FOuter; }
    TReadEffects(const TReadEffects&) = delete;
    TReadEffects& operator=(const TReadEffects&) = delete;

    void Commit() {
        PendingEffects = FOuter;
        std::vector<std::function<void()>> Effects;
        Effects.swap(FEffects);
        for (std::function<void()>& Effect : Effects) AfterComponentRead(std::move(Effect));
    }

private:
    std::vector<std::function<void()>>* FOuter;
    std::vector<std::function<void()>> FEffects;
};

}  // namespace

void AfterComponentRead(std::function<void()> Effect) {
    if (!Effect) return;
    if (PendingEffects != nullptr)
        PendingEffects->push_back(std::move(Effect));
    else
        Effect();
}

std::unique_ptr<TComponent> detail::ComponentFromText(std::string_view Text,
                                                      const std::function<void(const TComponent&)>& CheckRoot) {
    const TNode Root = TParser(Text).Root();
    TReadEffects Effects;
    std::unique_ptr<TComponent> C;
    AtLine(Root.Line, [&] { C = CreateComponent(Root.ClassName); });
    if (CheckRoot) CheckRoot(*C);
    std::vector<TComponent*> ReadOrder;
    TApplier().Node(Root, *C, ReadOrder);
    // Loaded runs only once everything is read, so a component's recomputation sees its owner's
    // and its siblings' settings complete.
    for (TComponent* Each : ReadOrder) Each->Loaded();
    Effects.Commit();
    return C;
}

std::unique_ptr<TComponent> ComponentFromText(std::string_view Text) { return detail::ComponentFromText(Text, {}); }

std::unique_ptr<TComponent> ReadComponent(std::istream& Stream) {
    const std::string Text((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
    if (Stream.bad()) throw Exception("Error reading component stream: the stream failed");
    return ComponentFromText(Text);
}

std::unique_ptr<TComponent> LoadComponentFromFile(const std::string& FileName) {
    std::ifstream File(FileName, std::ios::binary);
    if (!File) throw Exception("Cannot open file \"" + FileName + "\"");
    return ReadComponent(File);
}

}  // namespace Tesmora
