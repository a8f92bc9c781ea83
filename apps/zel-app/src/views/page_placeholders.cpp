// Sections whose pages are not written yet show their title and one line. A page replaces its
// placeholder below with its own view.
#include "zel_app/kit/layout.h"
#include "zel_app/kit/panels.h"
#include "zel_app/pages.h"

namespace zel_app {

ui::Element page_placeholder(Section section) {
    return ui::column(section_header(std::string(core_model::section_display_name(section)), ""),
                      body_text("This page is not available in this build yet."))
        .spacing(8);
}




}  // namespace zel_app
