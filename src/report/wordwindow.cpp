#include "wordwindow.h"

#include <xcb/xcb.h>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

QStringList WordWindowTitles(const QString& fileName) {
    const QFileInfo file(fileName);
    const QString name = file.completeBaseName();
    return {name + " - Microsoft Word", "Microsoft Word - " + name,
            file.fileName() + " - LibreOffice Writer"};
}

namespace {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The bytes of a window property of the given type; empty when it is missing.
QByteArray property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    const Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 1 << 16), nullptr),
        &std::free);
    if (!r || r->type != type) {
        return {};
    }
    return QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())),
                      xcb_get_property_value_length(r.get()));
}

std::vector<xcb_window_t> windowList(const QByteArray& bytes) {
    std::vector<xcb_window_t> out(size_t(bytes.size()) / sizeof(xcb_window_t));
    std::memcpy(out.data(), bytes.constData(), out.size() * sizeof(xcb_window_t));
    return out;
}

// The managed top-level windows, or the root's children when no window manager runs.
std::vector<xcb_window_t> topLevelWindows(xcb_connection_t* c, xcb_window_t root, bool* managed) {
    auto windows = windowList(property(c, root, atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW));
    *managed = !windows.empty();
    if (*managed) {
        return windows;
    }
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    if (!tree) {
        return {};
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

QString title(xcb_connection_t* c, xcb_window_t window, xcb_atom_t netName, xcb_atom_t utf8) {
    const QByteArray name = property(c, window, netName, utf8);
    return QString::fromUtf8(name.isEmpty() ? property(c, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING)
                                            : name);
}

void sendClose(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, bool managed) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    if (managed) {
        event.window = window;
        event.type = atom(c, "_NET_CLOSE_WINDOW");
        event.data.data32[0] = XCB_CURRENT_TIME;
        event.data.data32[1] = 2;  // on the user's behalf
        xcb_send_event(c, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    } else {
        event.window = window;
        event.type = atom(c, "WM_PROTOCOLS");
        event.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
    }
    xcb_flush(c);
}

}  // namespace

void SendToWordWindow(const QString& fileName) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || fileName.isEmpty()) {
        return;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    bool managed = false;
    const auto windows = topLevelWindows(c, root, &managed);
    const xcb_atom_t netName = atom(c, "_NET_WM_NAME"), utf8 = atom(c, "UTF8_STRING");
    std::vector<QString> titles;
    titles.reserve(windows.size());
    for (xcb_window_t w : windows) {
        titles.push_back(title(c, w, netName, utf8));
    }
    for (const QString& wanted : WordWindowTitles(fileName)) {
        for (size_t i = 0; i < windows.size(); ++i) {
            if (titles[i] == wanted) {
                sendClose(c, root, windows[i], managed);
                return;
            }
        }
    }
}
