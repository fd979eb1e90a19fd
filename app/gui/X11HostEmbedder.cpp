// Embedding in a foreign X11 window: the window is checked first (Qt accepts any number and the
// X server's refusal would go unseen), then our window is created and reparented before it is
// first shown, so that it never appears as a top-level window.
#include "app/gui/HelpViewer.h"
#include "app/gui/HostEmbedder.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace app {
namespace {

QString hex(std::uint32_t handle) {
    return QString::number(handle, 16).toUpper();
}

// Ends our part when X destroys our window together with the host window.
class DestroyWatch : public QAbstractNativeEventFilter {
public:
    DestroyWatch(QWidget& window, std::function<void()> hostGone)
        : m_window(&window), m_id(static_cast<xcb_window_t>(window.winId())),
          m_hostGone(std::move(hostGone)) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_DESTROY_NOTIFY) return false;
        auto* destroyed = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
        // Our window is destroyed by us only with the widget, and then the pointer is gone:
        // a window that dies while its widget lives went with its host (also while a run that
        // started before the first showing still has it hidden).
        if (destroyed->window == m_id && m_window && m_hostGone) {
            auto hostGone = std::move(m_hostGone);
            m_hostGone = nullptr;
            hostGone();
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    xcb_window_t m_id;
    std::function<void()> m_hostGone;
};

class X11HostEmbedder : public HostEmbedder {
public:
    ~X11HostEmbedder() override {
        if (m_watch) QCoreApplication::instance()->removeNativeEventFilter(m_watch.get());
    }

    QString embed(QWidget& window, std::uint32_t handle, std::function<void()> hostGone) override {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (x11 == nullptr)
            return "El convertidor no puede colocarse dentro de la ventana de Horavia: eso "
                   "necesita X11. Inícielo con QT_QPA_PLATFORM=xcb.";
        if (QString problem = checkHost(x11->connection(), handle); !problem.isEmpty())
            return problem;

        m_host.reset(QWindow::fromWinId(WId(handle)));
        makeFrameless(window);
        window.winId();
        window.windowHandle()->setParent(m_host.get());
        window.move(0, 0);
        // A round trip: the host sees our window as its child as soon as this returns.
        xcb_connection_t* connection = x11->connection();
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        m_watch = std::make_unique<DestroyWatch>(window, std::move(hostGone));
        QCoreApplication::instance()->installNativeEventFilter(m_watch.get());
        return {};
    }

    void shown(QWidget& window) override {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (x11 == nullptr || !m_host) return;
        xcb_set_input_focus(x11->connection(), XCB_INPUT_FOCUS_PARENT,
                            static_cast<xcb_window_t>(window.winId()), XCB_CURRENT_TIME);
        xcb_flush(x11->connection());
    }

private:
    static QString checkHost(xcb_connection_t* connection, std::uint32_t handle) {
        for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem;
             xcb_screen_next(&it)) {
            if (it.data->root == handle)
                return QString("El identificador %1 es el fondo de la pantalla, no una ventana "
                               "de Horavia. El convertidor se abre como ventana independiente.")
                    .arg(hex(handle));
        }
        xcb_generic_error_t* error = nullptr;
        auto* reply = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, handle), &error);
        std::free(error);
        if (reply == nullptr)
            return QString("No existe ninguna ventana con el identificador %1, así que el "
                           "convertidor no puede colocarse dentro de Horavia. Se abre como "
                           "ventana independiente.").arg(hex(handle));
        std::free(reply);
        return {};
    }

    std::unique_ptr<QWindow> m_host;  // the foreign window's wrapper; never destroys the window
    std::unique_ptr<DestroyWatch> m_watch;
};

}  // namespace

std::unique_ptr<HostEmbedder> makeX11HostEmbedder() {
    return std::make_unique<X11HostEmbedder>();
}

}  // namespace app

namespace app {
namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

std::vector<xcb_window_t> windowList(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t property) {
    std::vector<xcb_window_t> windows;
    auto* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, property, XCB_ATOM_WINDOW, 0, 65536), nullptr);
    if (reply != nullptr) {
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        windows.assign(ids, ids + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return windows;
}

std::optional<std::uint32_t> cardinal(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    auto* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    std::optional<std::uint32_t> value;
    if (reply != nullptr && xcb_get_property_value_length(reply) == 4)
        value = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

}  // namespace

// The window manager's list of client windows, each with the process it says it belongs to; the
// request to activate one goes to the root window, as the window-manager conventions ask.
bool raiseWindowsOf(qint64 pid) {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t pidAtom = atom(connection, "_NET_WM_PID");
    const xcb_atom_t active = atom(connection, "_NET_ACTIVE_WINDOW");
    bool raised = false;
    for (const xcb_window_t window : windowList(connection, root, atom(connection, "_NET_CLIENT_LIST"))) {
        if (cardinal(connection, window, pidAtom) != static_cast<std::uint32_t>(pid)) continue;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = active;
        message.data.data32[0] = 2;  // a request from a pager or the like: always honoured
        xcb_send_event(connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_map_window(connection, window);
        raised = true;
    }
    xcb_flush(connection);
    return raised;
}

}  // namespace app
