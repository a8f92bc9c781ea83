#include "update_handlers.h"

namespace zel_app {

ui::Task App::update(const Message& message) {
    std::string query_before = global_search_query;
    ui::Task task = std::visit([this](const auto& variant) { return handlers::on(*this, variant); }, message.value);
    // The results panel reads the stored hits: keep them in step with the query and the page data.
    if (global_search_query.empty()) {
        global_search_hits.clear();
    } else if (global_search_query != query_before || message.is<Message::PageLoaded>() ||
               message.is<Message::ChangeFinished>()) {
        if (!message.is<Message::GlobalSearchChanged>()) global_search_hits = dynamic_search_entries(*this);
    }
    return task;
}

namespace {

template <class T>
bool payload_equal(const T& a, const T& b) {
    if constexpr (std::equality_comparable<T>) return a == b;
    else return false;
}

}  // namespace

bool operator==(const Message& a, const Message& b) {
    if (a.value.index() != b.value.index()) return false;
    return std::visit(
        [&](const auto& left) {
            using T = std::decay_t<decltype(left)>;
            return payload_equal(left, std::get<T>(b.value));
        },
        a.value);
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
