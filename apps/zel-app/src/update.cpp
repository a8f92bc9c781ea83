#include "update_handlers.h"

namespace zel_app {

ui::Task App::update(const Message& message) {
    std::string query_before = global_search_query;
    ui::Task task = std::visit([this](const auto& variant) { return handlers::on(*this, variant); }, message.variant());
    // The results panel reads the stored hits: keep them in step with the query and the page data.
    if (global_search_query.empty()) {
        global_search_hits.clear();
    } else if (global_search_query != query_before || message.is<Message::PageLoaded>() ||
               message.is<Message::ChangeFinished>()) {
        if (!message.is<Message::GlobalSearchChanged>()) global_search_hits = dynamic_search_entries(*this);
    }
    return task;
}

namespace handlers {

ui::Task snap_to_top() { return ui::Task::snap_to(kDomainContent, 0); }

void set_status(App& app, std::string text, bool error) { app.status = StatusLine{std::move(text), error}; }

void reset_list_state(App& app) {
    app.list_query.clear();
    app.list_filter = kListFilterAll;
    app.list_page = 0;
}

}  // namespace handlers

}  // namespace zel_app
