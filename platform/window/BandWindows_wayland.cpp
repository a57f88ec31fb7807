#include "platform/window/BandWindows_wayland.h"

#include "layer-shell-client-protocol.h"
#include "platform/ScreenPixels.h"
#include "platform/desktop/OutputMapping.h"
#include "viewporter-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>

namespace platform {

namespace {

// The namespace the compositor may tell the band's surfaces by.
const char kNamespace[] = "glintrow-band";

// One pixel of the dim: its colour at its strength, premultiplied as the compositor blends it,
// stretched over each surface. It is the middle one of 3x3 alike: a compositor that scales with
// a filter, or with too little precision, samples beyond the pixel at the surface's edges, and
// finds the same colour there instead of nothing. A pixel of an earlier look is destroyed once the
// compositor lets go of it.
class Pixels
{
public:
    static constexpr int kSide = 3;

    explicit Pixels(wl_shm* shm) : shm_(shm) {}
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;
    ~Pixels()
    {
        for (const Buffer& buffer : buffers_)
            wl_buffer_destroy(buffer.buffer);
    }

    // The current look's pixel; null until a look is made, or where it couldn't be.
    wl_buffer* current() const { return buffers_.empty() ? nullptr : buffers_.back().buffer; }

    void make(Colour colour, int percent)
    {
        retire(0);
        if (wl_buffer* buffer = pixel(colour, percent)) {
            buffers_.push_back({buffer, false});
            static const wl_buffer_listener listener = {&Pixels::released};
            wl_buffer_add_listener(buffer, &listener, this);
        }
    }

    // The current pixel is now attached to a surface, in a commit.
    void attached()
    {
        if (!buffers_.empty())
            buffers_.back().busy = true;
    }

private:
    struct Buffer
    {
        wl_buffer* buffer;
        bool busy;
    };

    // Destroys the pixels before the last `keep` that the compositor no longer reads.
    void retire(size_t keep)
    {
        if (buffers_.size() <= keep)
            return;
        const auto end = buffers_.end() - std::ptrdiff_t(keep);
        buffers_.erase(std::remove_if(buffers_.begin(), end,
                                      [](const Buffer& buffer) {
                                          if (buffer.busy)
                                              return false;
                                          wl_buffer_destroy(buffer.buffer);
                                          return true;
                                      }),
                       end);
    }

    static void released(void* data, wl_buffer* released)
    {
        auto* self = static_cast<Pixels*>(data);
        for (Buffer& buffer : self->buffers_) {
            if (buffer.buffer == released)
                buffer.busy = false;
        }
        self->retire(1);
    }

    wl_buffer* pixel(Colour colour, int percent)
    {
        const int fd = memfd_create("glintrow-band", MFD_CLOEXEC);
        if (fd < 0)
            return nullptr;
        wl_buffer* buffer = nullptr;
        constexpr int kBytes = kSide * kSide * 4;
        void* memory = ftruncate(fd, kBytes) == 0
                           ? mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                           : MAP_FAILED;
        if (memory != MAP_FAILED) {
            const uint32_t alpha = (uint32_t(std::clamp(percent, 0, 100)) * 255 + 50) / 100;
            const auto channel = [alpha](uint32_t value) { return (value * alpha + 127) / 255; };
            const uint32_t pixel = alpha << 24 | channel((colour >> 16) & 0xFF) << 16 |
                                   channel((colour >> 8) & 0xFF) << 8 | channel(colour & 0xFF);
            std::fill_n(static_cast<uint32_t*>(memory), kSide * kSide, pixel);
            munmap(memory, kBytes);
            wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, kBytes);
            buffer =
                wl_shm_pool_create_buffer(pool, 0, kSide, kSide, kSide * 4, WL_SHM_FORMAT_ARGB8888);
            wl_shm_pool_destroy(pool);
        }
        close(fd);
        return buffer;
    }

    wl_shm* shm_;
    // The current look's last.
    std::vector<Buffer> buffers_;
};

// Each output has two dims, the upper one against its top edge and the lower one against its
// bottom edge, across its whole width; only their heights change as the strip moves. A dim of
// no height has no surface at all: a layer surface can't be of height 0.
class Dim
{
public:
    Dim(uint32_t edge) : edge_(edge) {}
    Dim(const Dim&) = delete;
    Dim& operator=(const Dim&) = delete;
    ~Dim() { destroy(); }

    struct Globals
    {
        wl_compositor* compositor;
        zwlr_layer_shell_v1* layerShell;
        wp_viewporter* viewporter;
    };

    void want(const Globals& globals, wl_output* output, int height, Pixels& pixels)
    {
        pixels_ = &pixels;
        if (height <= 0) {
            destroy();
            return;
        }
        if (!surface_) {
            create(globals, output, height);
        } else if (height != requested_) {
            // The compositor answers with a configure of the new size, and the surface takes
            // that size when it is acknowledged (configured).
            zwlr_layer_surface_v1_set_size(layer_, 0, uint32_t(height));
            wl_surface_commit(surface_);
        }
        requested_ = height;
    }

    // The look changed: a mapped surface shows the new buffer at once.
    void show()
    {
        if (surface_ && mapped_)
            attach();
    }

    void destroy()
    {
        if (viewport_)
            wp_viewport_destroy(viewport_);
        if (layer_)
            zwlr_layer_surface_v1_destroy(layer_);
        if (surface_)
            wl_surface_destroy(surface_);
        viewport_ = nullptr;
        layer_ = nullptr;
        surface_ = nullptr;
        mapped_ = false;
        requested_ = 0;
    }

private:
    void create(const Globals& globals, wl_output* output, int height)
    {
        surface_ = wl_compositor_create_surface(globals.compositor);
        // An empty input region: every click goes to what lies beneath.
        wl_region* nothing = wl_compositor_create_region(globals.compositor);
        wl_surface_set_input_region(surface_, nothing);
        wl_region_destroy(nothing);
        viewport_ = wp_viewporter_get_viewport(globals.viewporter, surface_);
        const wl_fixed_t middle = wl_fixed_from_int(1);
        wp_viewport_set_source(viewport_, middle, middle, middle, middle);
        layer_ = zwlr_layer_shell_v1_get_layer_surface(
            globals.layerShell, surface_, output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, kNamespace);
        static const zwlr_layer_surface_v1_listener listener = {&Dim::configured, &Dim::closed};
        zwlr_layer_surface_v1_add_listener(layer_, &listener, this);
        zwlr_layer_surface_v1_set_anchor(layer_, edge_ | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                     ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        zwlr_layer_surface_v1_set_size(layer_, 0, uint32_t(height));
        // Over panels too: the whole output is dimmed, not what panels leave of it.
        zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, 0);
        // The first commit has no buffer: the compositor answers with the surface's size.
        wl_surface_commit(surface_);
    }

    static void configured(void* data, zwlr_layer_surface_v1* layer, uint32_t serial,
                           uint32_t width, uint32_t height)
    {
        auto* self = static_cast<Dim*>(data);
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        if (!width || !height || !self->pixels_ || !self->pixels_->current())
            return;
        // The one pixel of the dim's colour, stretched over the surface: no picture of the
        // output's size in the program's memory.
        wp_viewport_set_destination(self->viewport_, int32_t(std::min<uint32_t>(width, INT32_MAX)),
                                    int32_t(std::min<uint32_t>(height, INT32_MAX)));
        self->attach();
        self->mapped_ = true;
    }

    void attach()
    {
        wl_surface_attach(surface_, pixels_->current(), 0, 0);
        wl_surface_damage(surface_, 0, 0, INT32_MAX, INT32_MAX);
        wl_surface_commit(surface_);
        pixels_->attached();
    }

    // The compositor took the surface away (its output went, say): made anew when next needed.
    static void closed(void* data, zwlr_layer_surface_v1*) { static_cast<Dim*>(data)->destroy(); }

    const uint32_t edge_;
    wl_surface* surface_ = nullptr;
    zwlr_layer_surface_v1* layer_ = nullptr;
    wp_viewport* viewport_ = nullptr;
    Pixels* pixels_ = nullptr;
    int requested_ = 0;
    bool mapped_ = false;
};

// An output and where it stands in the compositor's logical coordinates.
struct Output
{
    uint32_t name = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* logical = nullptr;
    // From wl_output, for a compositor without xdg-output.
    QPoint position;
    QSize mode;
    int scale = 1;
    // From xdg-output.
    QRect reported;
    Dim upper{ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP};
    Dim lower{ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM};

    QRect rect() const
    {
        if (reported.isValid())
            return reported;
        if (mode.isEmpty())
            return {};
        const int scale1 = std::max(scale, 1);
        return QRect(position, QSize(mode.width() / scale1, mode.height() / scale1));
    }

    ~Output()
    {
        if (logical)
            zxdg_output_v1_destroy(logical);
        if (output)
            wl_output_destroy(output);
    }
};

// Waits until the compositor has answered all that was sent, for at most kAnswerMs: a
// compositor that accepts the connection and never answers must not hang the program.
constexpr int kAnswerMs = 2000;

bool roundtrip(wl_display* display)
{
    bool answered = false;
    wl_callback* callback = wl_display_sync(display);
    static const wl_callback_listener listener = {
        [](void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }};
    wl_callback_add_listener(callback, &listener, &answered);
    QDeadlineTimer deadline(kAnswerMs);
    bool failed = false;
    while (!answered && !failed) {
        while (wl_display_prepare_read(display) != 0)
            wl_display_dispatch_pending(display);
        if (answered) {
            wl_display_cancel_read(display);
            break;
        }
        wl_display_flush(display);
        pollfd wait{wl_display_get_fd(display), POLLIN, 0};
        const int ready = poll(&wait, 1, int(std::max<qint64>(deadline.remainingTime(), 0)));
        if (ready <= 0) {
            wl_display_cancel_read(display);
            failed = ready == 0 || errno != EINTR;
            continue;
        }
        failed = wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0;
    }
    wl_callback_destroy(callback);
    return answered;
}

class LayerBandWindows final : public BandWindows
{
public:
    explicit LayerBandWindows(wl_display* display) : display_(display) {}

    ~LayerBandWindows() override
    {
        outputs_.clear();
        pixels_.reset();
        if (viewporter_)
            wp_viewporter_destroy(viewporter_);
        if (layerShell_)
            zwlr_layer_shell_v1_destroy(layerShell_);
        if (outputManager_)
            zxdg_output_manager_v1_destroy(outputManager_);
        if (shm_)
            wl_shm_destroy(shm_);
        if (compositor_)
            wl_compositor_destroy(compositor_);
        if (registry_)
            wl_registry_destroy(registry_);
        notifier_.reset();
        wl_display_disconnect(display_);
    }

    // Binds what the band needs; false where the compositor lacks any of it.
    bool start()
    {
        registry_ = wl_display_get_registry(display_);
        static const wl_registry_listener listener = {&LayerBandWindows::global,
                                                      &LayerBandWindows::globalGone};
        wl_registry_add_listener(registry_, &listener, this);
        // The globals, then what the outputs say of themselves.
        if (!roundtrip(display_) || !roundtrip(display_))
            return false;
        if (!compositor_ || !shm_ || !layerShell_ || !viewporter_)
            return false;
        pixels_ = std::make_unique<Pixels>(shm_);
        notifier_ =
            std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
        // A screen added, removed or resized: the screens are read again at the next placement.
        if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            const auto forget = [this] { screens_.clear(); };
            QObject::connect(application, &QGuiApplication::screenAdded, notifier_.get(), forget);
            QObject::connect(application, &QGuiApplication::screenRemoved, notifier_.get(), forget);
            if (QScreen* screen = application->primaryScreen())
                QObject::connect(screen, &QScreen::virtualGeometryChanged, notifier_.get(), forget);
        }
        return true;
    }

    void setLook(Colour colour, int percent) override
    {
        if (broken_ || (pixels_->current() && colour == colour_ && percent == percent_))
            return;
        colour_ = colour;
        percent_ = percent;
        pixels_->make(colour, percent);
        for (const auto& output : outputs_) {
            output->upper.show();
            output->lower.show();
        }
        flush();
    }

    void place(QWidget&, const QRect& upper, const QRect& lower) override
    {
        if (broken_)
            return;
        if (!pixels_->current())
            setLook(colour_, percent_);
        const int stripTop = upper.y() + upper.height();
        const int stripEnd = lower.y();
        QList<QRect> rects;
        for (const auto& output : outputs_)
            rects << output->rect();
        // Reading the screens is a round trip to the X server: once, not at every placement.
        if (screens_.isEmpty())
            screens_ = pixels::screens();
        const QList<QRect> screens = outputs::screensFor(rects, screens_);
        const Dim::Globals globals{compositor_, layerShell_, viewporter_};
        for (size_t i = 0; i < outputs_.size(); ++i) {
            Output& output = *outputs_[i];
            const QRect logical = rects[int(i)];
            if (screens.isEmpty() || logical.isEmpty()) {
                output.upper.destroy();
                output.lower.destroy();
                continue;
            }
            const QRect& screen = screens[int(i)];
            // The strip's rows in the output's own logical rows, from the screen's pixels.
            const auto row = [&](int y) {
                const double scaled = double(y - screen.top()) * logical.height() / screen.height();
                return std::clamp(int(std::lround(scaled)), 0, logical.height());
            };
            const int top = row(stripTop);
            const int end = std::max(row(stripEnd), top);
            output.upper.want(globals, output.output, top, *pixels_);
            output.lower.want(globals, output.output, logical.height() - end, *pixels_);
        }
        flush();
    }

    void hide() override
    {
        for (const auto& output : outputs_) {
            output->upper.destroy();
            output->lower.destroy();
        }
        flush();
    }

private:
    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version)
    {
        auto* self = static_cast<LayerBandWindows*>(data);
        const auto bind = [&](const wl_interface& kind, uint32_t highest) {
            return wl_registry_bind(registry, name, &kind, std::min(version, highest));
        };
        if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !self->compositor_) {
            self->compositor_ = static_cast<wl_compositor*>(bind(wl_compositor_interface, 4));
        } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !self->shm_) {
            self->shm_ = static_cast<wl_shm*>(bind(wl_shm_interface, 1));
        } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 &&
                   !self->layerShell_) {
            self->layerShell_ =
                static_cast<zwlr_layer_shell_v1*>(bind(zwlr_layer_shell_v1_interface, 1));
        } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0 &&
                   !self->viewporter_) {
            self->viewporter_ = static_cast<wp_viewporter*>(bind(wp_viewporter_interface, 1));
        } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 &&
                   !self->outputManager_) {
            self->outputManager_ =
                static_cast<zxdg_output_manager_v1*>(bind(zxdg_output_manager_v1_interface, 2));
            for (const auto& output : self->outputs_)
                self->describe(*output);
        } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
            auto output = std::make_unique<Output>();
            output->name = name;
            output->output = static_cast<wl_output*>(bind(wl_output_interface, 2));
            static const wl_output_listener listener = {
                &LayerBandWindows::outputGeometry, &LayerBandWindows::outputMode,
                &LayerBandWindows::outputDone,     &LayerBandWindows::outputScale,
                &LayerBandWindows::outputText,     &LayerBandWindows::outputText};
            wl_output_add_listener(output->output, &listener, output.get());
            self->describe(*output);
            self->outputs_.push_back(std::move(output));
        }
    }

    static void globalGone(void* data, wl_registry*, uint32_t name)
    {
        auto& outputs = static_cast<LayerBandWindows*>(data)->outputs_;
        outputs.erase(std::remove_if(outputs.begin(), outputs.end(),
                                     [name](const auto& output) { return output->name == name; }),
                      outputs.end());
    }

    // Asks an output for its logical place, where the compositor tells it.
    void describe(Output& output)
    {
        if (!outputManager_ || output.logical)
            return;
        output.logical = zxdg_output_manager_v1_get_xdg_output(outputManager_, output.output);
        static const zxdg_output_v1_listener listener = {
            &LayerBandWindows::logicalPosition, &LayerBandWindows::logicalSize,
            &LayerBandWindows::ignoreDone, &LayerBandWindows::ignoreText,
            &LayerBandWindows::ignoreText};
        zxdg_output_v1_add_listener(output.logical, &listener, &output);
    }

    static void outputGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t,
                               int32_t, const char*, const char*, int32_t)
    {
        static_cast<Output*>(data)->position = QPoint(x, y);
    }
    static void outputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height,
                           int32_t)
    {
        if (flags & WL_OUTPUT_MODE_CURRENT)
            static_cast<Output*>(data)->mode = QSize(width, height);
    }
    static void outputDone(void*, wl_output*) {}
    static void outputScale(void* data, wl_output*, int32_t factor)
    {
        static_cast<Output*>(data)->scale = factor;
    }
    static void outputText(void*, wl_output*, const char*) {}
    static void logicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y)
    {
        static_cast<Output*>(data)->reported.moveTopLeft(QPoint(x, y));
    }
    static void logicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height)
    {
        static_cast<Output*>(data)->reported.setSize(QSize(width, height));
    }
    static void ignoreDone(void*, zxdg_output_v1*) {}
    static void ignoreText(void*, zxdg_output_v1*, const char*) {}

    void readEvents()
    {
        while (wl_display_prepare_read(display_) != 0)
            wl_display_dispatch_pending(display_);
        if (wl_display_read_events(display_) < 0 || wl_display_dispatch_pending(display_) < 0) {
            // The compositor went away, or took offence: nothing more is sent to it.
            broken_ = true;
            notifier_->setEnabled(false);
            return;
        }
        flush();
    }

    void flush()
    {
        if (broken_)
            return;
        wl_display_flush(display_);
        if (wl_display_get_error(display_) != 0) {
            broken_ = true;
            if (notifier_)
                notifier_->setEnabled(false);
        }
    }

    wl_display* display_;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    wp_viewporter* viewporter_ = nullptr;
    zxdg_output_manager_v1* outputManager_ = nullptr;
    std::vector<std::unique_ptr<Output>> outputs_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<Pixels> pixels_;
    // The screens in their own pixels, as last read; empty until read again.
    QList<QRect> screens_;
    Colour colour_ = 0;
    int percent_ = 60;
    bool broken_ = false;
};

} // namespace

std::unique_ptr<BandWindows> makeLayerBandWindows()
{
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return nullptr;
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return nullptr;
    auto band = std::make_unique<LayerBandWindows>(display);
    if (!band->start())
        return nullptr;
    return band;
}

} // namespace platform
