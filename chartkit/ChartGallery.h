// ChartGallery: the process-wide galleries in which series and tools register, by page and
// description, so designers and editors can offer them. Registration happens when a unit's
// library loads; the galleries are guarded by one mutex.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <tesmora/Chart.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// A series class as the gallery offers it: name, description, page and sample count.
struct TSeriesGalleryEntry {
    std::string ClassName;
    std::string Description;
    std::string Page;
    int NumGallerySamples = 1;
    std::function<std::unique_ptr<TChartSeries>()> Create;
};

/// A tool class as the gallery offers it: name, description and factory.
struct TToolGalleryEntry {
    std::string ClassName;
    std::string Description;
    std::function<std::unique_ptr<TChartTool>()> Create;
};

/// A class registers once: registering the same ClassName again replaces its entry.
///@{
void RegisterSeries(const TSeriesGalleryEntry& Entry);
void UnregisterSeries(const std::string& ClassName);
std::vector<TSeriesGalleryEntry> SeriesGallery();
void RegisterTool(const TToolGalleryEntry& Entry);
void UnregisterTool(const std::string& ClassName);
std::vector<TToolGalleryEntry> ToolGallery();
///@}

}  // namespace Tesmora

TESMORA_EXPORT_END
