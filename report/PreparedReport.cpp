#include "PreparedReport.h"

#include "ReportError.h"

#include <stdexcept>

namespace report {

struct PreparedReport::Impl {
    std::vector<DrawStyle> styles;
    std::vector<std::string> pictures;
    std::vector<PageContent> pages;
};

PreparedReport::PreparedReport() : d(std::make_unique<Impl>()) {}
PreparedReport::~PreparedReport() = default;
PreparedReport::PreparedReport(PreparedReport&&) noexcept = default;
PreparedReport& PreparedReport::operator=(PreparedReport&&) noexcept = default;

int PreparedReport::pageCount() const { return static_cast<int>(d->pages.size()); }
PageSize PreparedReport::pageSize(int index) const { return d->pages.at(index).size; }
std::optional<TextHit> PreparedReport::find(std::string_view, TextPosition, bool) const { return std::nullopt; }
void PreparedReport::save(const std::string&) const { throw ReportError("Saving is not there yet"); }
PreparedReport PreparedReport::load(const std::string&) { throw ReportError("Loading is not there yet"); }
PageContent PreparedReport::page(int index) const { return d->pages.at(index); }
const std::vector<DrawStyle>& PreparedReport::styles() const { return d->styles; }
const std::vector<std::string>& PreparedReport::pictures() const { return d->pictures; }
std::string PreparedReport::shownText(const DrawCommand& command) const { return command.text; }
int PreparedReport::addStyle(const DrawStyle& style) { d->styles.push_back(style); return int(d->styles.size()) - 1; }
int PreparedReport::addPicture(std::string image) { d->pictures.push_back(std::move(image)); return int(d->pictures.size()) - 1; }
void PreparedReport::addPage(const PageContent& page) { d->pages.push_back(page); }
void PreparedReport::finish() {}
std::size_t PreparedReport::bytesHeld() const { return 0; }

} // namespace report
