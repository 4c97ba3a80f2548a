// A wizard report as the QTextDocument its rich-text control shows.
//
// The whole document is built before anything is shown: runs of lines that share a style and a
// tab setting go in with one insertion each, so a report of 10^5 lines builds in a fraction of
// a second. Default text is black, fixed pitch, regular; the title is 16 pt bold underlined,
// section titles bold underlined, header lines blue.
//
// Tab stops are the report's own (the wizard's tab width apart, as measured in the window's
// font). A column whose widest cell would not end before the next stop pushes that stop, and
// every later one, to the right, so long numbers never run into the next column; lines with
// more cells than stops get further stops at the last spacing. No stop lies beyond 2^24 pixels.
// A line whose tab setting the report lacks has no stops.
#pragma once

#include <QFont>
#include <QList>
#include <QTextOption>

#include <memory>

#include <tesmora/WizardReports.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

class QTextDocument;
class QObject;

namespace Tesmora {

/// The report's text font: the system's fixed-pitch font at PointSize points.
QFont ReportFont(int PointSize = 9);

/// The tab stops of every tab setting of Report in Font, widened to the columns' contents.
std::vector<QList<QTextOption::Tab>> ReportTabStops(const TWizardReport& Report, const QFont& Font);

/// Builds the document (owned by Parent when given).
std::unique_ptr<QTextDocument> ReportDocument(const TWizardReport& Report, const QFont& Font = ReportFont(),
                                              QObject* Parent = nullptr);

}  // namespace Tesmora

TESMORA_EXPORT_END
