// The component-stream reader's properties, shared by the libFuzzer target and the unit test
// that replays the seeds and the kept inputs. TStreamProbe is a component with a property of
// every kind the streamer knows (and a nested object with a data property of its own), so one
// class exercises every path of the reader.
//
// Reading may fail, but only through the library exception. What reads writes a stream that
// reads back and writes the same text again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <tesmora/ClassRegistry.h>
#include <tesmora/ComponentStream.h>
#include <tesmora/Pellaro.h>

namespace Tesmora::FuzzChecks {

enum TProbeTail { ptLeft, ptRight, ptBoth };
inline std::span<const char* const> EnumNames(TProbeTail) {
    static const char* const Names[] = {"ptLeft", "ptRight", "ptBoth"};
    return Names;
}

class TProbeSettings : public TPersistent {
public:
    std::string ClassName() const override { return "TProbeSettings"; }
    const TPropertyList& Properties() const override {
        using T = TProbeSettings;
        static const TPropertyList List{
            Property("Scale", &T::Scale, &T::SetScale).Default(1.0),
            Property("Weights", &T::Weights, &T::SetWeights),
        };
        return List;
    }
    double Scale() const { return FScale; }
    void SetScale(double Value) { FScale = Value; }
    const TVec& Weights() const { return FWeights; }
    void SetWeights(const TVec& Value) { FWeights.Assign(Value); }

private:
    double FScale = 1;
    TVec FWeights;
};

class TStreamProbe : public TComponent {
public:
    explicit TStreamProbe(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    std::string ClassName() const override { return "TStreamProbe"; }
    const TPropertyList& Properties() const override {
        using T = TStreamProbe;
        static const TPropertyList List(TComponent::Properties(), {
            Property("Flag", &T::Flag, &T::SetFlag).Default(false),
            Property("Count", &T::Count, &T::SetCount).Default(0),
            Property("Level", &T::Level, &T::SetLevel).Default(0.5),
            Property("Title", &T::Title, &T::SetTitle).Default(""),
            Property("Tail", &T::Tail, &T::SetTail).Default(ptBoth),
            Property("Data", &T::Data, &T::SetData),
            Property("Grid", &T::Grid, &T::SetGrid),
            Property("Settings", &T::Settings, &T::SetSettings),
            Property("Result", &T::Result, &T::SetResult).NotStored(),
        });
        return List;
    }
    void Loaded() override {
        TComponent::Loaded();
        ++LoadedCalls;
    }

    bool Flag() const { return FFlag; }
    void SetFlag(bool Value) { FFlag = Value; }
    int Count() const { return FCount; }
    // A setter with a precondition, so a stream can fail inside a setter.
    void SetCount(int Value) {
        if (Value < 0) throw Exception("Count < 0");
        FCount = Value;
    }
    double Level() const { return FLevel; }
    void SetLevel(double Value) { FLevel = Value; }
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& Value) { FTitle = Value; }
    TProbeTail Tail() const { return FTail; }
    void SetTail(TProbeTail Value) { FTail = Value; }
    const TVec& Data() const { return FData; }
    void SetData(const TVec& Value) { FData.Assign(Value); }
    const TMtx& Grid() const { return FGrid; }
    void SetGrid(const TMtx& Value) { FGrid.Assign(Value); }
    TProbeSettings* Settings() const { return FSettings.get(); }
    void SetSettings(TProbeSettings*) {}
    double Result() const { return 42; }
    void SetResult(double) {}

    int LoadedCalls = 0;

private:
    bool FFlag = false;
    int FCount = 0;
    double FLevel = 0.5;
    std::string FTitle;
    TProbeTail FTail = ptBoth;
    TVec FData;
    TMtx FGrid;
    std::unique_ptr<TProbeSettings> FSettings = std::make_unique<TProbeSettings>();
};

inline void RegisterProbe() { RegisterClass<TStreamProbe>(); }

inline std::string CheckComponentStream(const std::uint8_t* Data, std::size_t Size) {
    RegisterProbe();
    const std::string Text(reinterpret_cast<const char*>(Data), Size);
    std::unique_ptr<TComponent> First;
    try {
        First = ComponentFromText(Text);
    } catch (const Exception&) {
        return "";
    }
    const std::string Written = ComponentToText(*First);
    std::unique_ptr<TComponent> Second;
    try {
        Second = ComponentFromText(Written);
    } catch (const Exception& E) {
        return std::string("a written stream does not read back: ") + E.what();
    }
    if (ComponentToText(*Second) != Written) return "reading back and writing again changes the text";
    return "";
}

}  // namespace Tesmora::FuzzChecks
