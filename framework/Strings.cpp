// String lists: line handling, text files and change notification.
#include <tesmora/Strings.h>

#include <fstream>
#include <istream>
#include <iterator>
#include <ostream>
#include <sstream>

#include <tesmora/Exception.h>

namespace Tesmora {

// ------------------------------------------------------------------ TStrings

void TStrings::IndexError(int Index) { throw Exception("List index out of bounds (" + std::to_string(Index) + ")"); }

void TStrings::Changed() {
    if (FUpdateCount > 0) {
        FChangedWhileUpdating = true;
        return;
    }
    if (OnChange) OnChange();
}

void TStrings::EndUpdate() {
    if (FUpdateCount == 0) return;
    if (--FUpdateCount == 0 && FChangedWhileUpdating) {
        FChangedWhileUpdating = false;
        if (OnChange) OnChange();
    }
}

int TStrings::Add(const std::string& S) {
    const int Index = Count();
    Insert(Index, S);
    return Index;
}

void TStrings::AddStrings(const TStrings& Source) {
    BeginUpdate();
    try {
        // Count is read once: Source may be this list.
        const int N = Source.Count();
        for (int i = 0; i < N; ++i) Add(Source.Get(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::Assign(const TStrings& Source) {
    if (&Source == this) return;
    BeginUpdate();
    try {
        Clear();
        AddStrings(Source);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

int TStrings::IndexOf(const std::string& S) const {
    const int N = Count();
    for (int i = 0; i < N; ++i)
        if (Get(i) == S) return i;
    return -1;
}

std::string TStrings::Text() const {
    std::string Result;
    const int N = Count();
    for (int i = 0; i < N; ++i) {
        Result += Get(i);
        Result += '\n';
    }
    return Result;
}

void TStrings::SetText(const std::string& Value) {
    BeginUpdate();
    try {
        Clear();
        std::size_t Start = 0;
        const std::size_t N = Value.size();
        while (Start < N) {
            std::size_t Stop = Value.find('\n', Start);
            const std::size_t Next = Stop == std::string::npos ? N : Stop + 1;
            if (Stop == std::string::npos) Stop = N;
            std::size_t End = Stop;
            if (End > Start && Value[End - 1] == '\r') --End;
            Add(Value.substr(Start, End - Start));
            Start = Next;
        }
        Changed();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::LoadFromStream(std::istream& Stream) {
    std::string Content((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
    if (Content.size() >= 3 && Content.compare(0, 3, "\xEF\xBB\xBF") == 0) Content.erase(0, 3);
    SetText(Content);
}

void TStrings::SaveToStream(std::ostream& Stream) const {
    const int N = Count();
    for (int i = 0; i < N; ++i) {
        const std::string S = Get(i);
        Stream.write(S.data(), static_cast<std::streamsize>(S.size()));
        Stream.put('\n');
    }
}

void TStrings::LoadFromFile(const std::string& FileName) {
    std::ifstream File(FileName, std::ios::binary);
    if (!File) throw Exception("Cannot open file \"" + FileName + "\"");
    std::ostringstream Buffer;
    Buffer << File.rdbuf();
    if (File.bad()) throw Exception("Error reading file \"" + FileName + "\"");
    std::string Content = std::move(Buffer).str();
    if (Content.size() >= 3 && Content.compare(0, 3, "\xEF\xBB\xBF") == 0) Content.erase(0, 3);
    SetText(Content);
}

void TStrings::SaveToFile(const std::string& FileName) const {
    std::ofstream File(FileName, std::ios::binary | std::ios::trunc);
    if (!File) throw Exception("Cannot open file \"" + FileName + "\"");
    SaveToStream(File);
    File.flush();
    if (!File) throw Exception("Error writing file \"" + FileName + "\"");
}

// ------------------------------------------------------------------ TStringList

TStringList::TStringList(std::initializer_list<std::string> Lines) : FLines(Lines) {}

TStringList& TStringList::operator=(const TStringList& Other) {
    if (&Other != this) {
        FLines = Other.FLines;
        Changed();
    }
    return *this;
}

TStringList& TStringList::operator=(TStringList&& Other) {
    if (&Other != this) {
        FLines = std::move(Other.FLines);
        Other.FLines.clear();
        Changed();
    }
    return *this;
}

const std::string& TStringList::Line(int Index) const {
    if (Index < 0 || Index >= Count()) IndexError(Index);
    return FLines[static_cast<std::size_t>(Index)];
}

std::string TStringList::Get(int Index) const { return Line(Index); }

void TStringList::Put(int Index, const std::string& S) {
    if (Index < 0 || Index >= Count()) IndexError(Index);
    FLines[static_cast<std::size_t>(Index)] = S;
    Changed();
}

void TStringList::Insert(int Index, const std::string& S) {
    if (Index < 0 || Index > Count()) IndexError(Index);
    FLines.insert(FLines.begin() + Index, S);
    Changed();
}

void TStringList::Delete(int Index) {
    if (Index < 0 || Index >= Count()) IndexError(Index);
    FLines.erase(FLines.begin() + Index);
    Changed();
}

void TStringList::Clear() {
    if (FLines.empty()) return;
    FLines.clear();
    Changed();
}

}  // namespace Tesmora
