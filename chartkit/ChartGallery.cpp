// Series and tool galleries: two lists in registration order under one mutex.
#include <tesmora/ChartGallery.h>

#include <algorithm>
#include <mutex>

#include <tesmora/ChartSeries.h>
#include <tesmora/ForkSafe.h>
#include <tesmora/ChartTools.h>

namespace Tesmora {

namespace {

struct TGalleries {
    std::mutex Lock;
    std::vector<TSeriesGalleryEntry> Series;
    std::vector<TToolGalleryEntry> Tools;
};

std::mutex& GalleryLock();

TGalleries& Galleries() {
    // Created on first use, so units registering at load time never meet an unbuilt gallery.
    static TGalleries* g = [] {
        auto* p = new TGalleries;
        auto add = [p](const char* name, const char* desc, auto make) {
            p->Series.push_back({name, desc, "Standard", 1, make});
        };
        add("TLineSeries", "Line", [] { return std::unique_ptr<TChartSeries>(new TLineSeries); });
        add("TPointSeries", "Point", [] { return std::unique_ptr<TChartSeries>(new TPointSeries); });
        add("TBarSeries", "Bar", [] { return std::unique_ptr<TChartSeries>(new TBarSeries); });
        add("THistogramSeries", "Histogram", [] { return std::unique_ptr<TChartSeries>(new THistogramSeries); });
        add("TBoxSeries", "Box Plot", [] { return std::unique_ptr<TChartSeries>(new TBoxSeries); });
        add("THorizBoxSeries", "Horizontal Box Plot", [] { return std::unique_ptr<TChartSeries>(new THorizBoxSeries); });
        p->Tools.push_back({"TDragLineTool", "Color Line", [] { return std::unique_ptr<TChartTool>(new TDragLineTool); }});
        return p;
    }();
    static const bool forkSafe = detail::MakeForkSafe<GalleryLock>();
    (void)forkSafe;
    return *g;
}

std::mutex& GalleryLock() { return Galleries().Lock; }

// Built (and made fork-safe) when the library loads, while it has one thread: built on first use
// instead, a fork in another thread could come between the first lock and the fork handlers.
const bool GalleriesBuilt = (Galleries(), true);

template <class Entry>
void Put(std::vector<Entry>& List, const Entry& E) {
    auto it = std::find_if(List.begin(), List.end(), [&](const Entry& x) { return x.ClassName == E.ClassName; });
    if (it != List.end()) *it = E;
    else List.push_back(E);
}

template <class Entry>
void Drop(std::vector<Entry>& List, const std::string& ClassName) {
    List.erase(std::remove_if(List.begin(), List.end(), [&](const Entry& x) { return x.ClassName == ClassName; }), List.end());
}

}  // namespace

void RegisterSeries(const TSeriesGalleryEntry& Entry) {
    auto& g = Galleries();
    std::lock_guard<std::mutex> l(g.Lock);
    Put(g.Series, Entry);
}
void UnregisterSeries(const std::string& ClassName) {
    auto& g = Galleries();
    std::lock_guard<std::mutex> l(g.Lock);
    Drop(g.Series, ClassName);
}
std::vector<TSeriesGalleryEntry> SeriesGallery() {
    auto& g = Galleries();
    std::lock_guard<std::mutex> l(g.Lock);
    return g.Series;
}
void RegisterTool(const TToolGalleryEntry& Entry) {
    auto& g = Galleries();
    std::lock_guard<std::mutex> l(g.Lock);
    Put(g.Tools, Entry);
}
void UnregisterTool(const std::string& ClassName) {
    auto& g = Galleries();
    std::lock_guard<std::mutex> l(g.Lock);
    Drop(g.Tools, ClassName);
}
std::vector<TToolGalleryEntry> ToolGallery() {
    auto& g = Galleries();
    std::lock_guard<std::mutex> l(g.Lock);
    return g.Tools;
}

}  // namespace Tesmora
