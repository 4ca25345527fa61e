// The screen in an SDL2 window, zoomed by an integer factor. The mouse is
// the stylus (left button), the keyboard the keypad (see README).
#include "platform/display/display_backends_internal.h"
#include "platform/display/virtual_keys.h"
#include "platform/kernel/host_text.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace ce {
namespace {

unsigned virtual_key(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return 'A' + static_cast<unsigned>(k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9) return '0' + static_cast<unsigned>(k - SDLK_0);
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return '1' + static_cast<unsigned>(k - SDLK_KP_1);
    switch (k) {
    case SDLK_KP_0:
        return '0';
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_END:
        return VK_END;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    case SDLK_APPLICATION:
        return VK_APPS;
    case SDLK_KP_MULTIPLY:
        return VK_MULTIPLY;
    case SDLK_KP_PLUS:
        return VK_ADD;
    case SDLK_KP_MINUS:
        return VK_SUBTRACT;
    case SDLK_KP_PERIOD:
        return VK_DECIMAL;
    case SDLK_KP_DIVIDE:
        return VK_DIVIDE;
    case SDLK_F1:
        return VK_TSOFT1;
    case SDLK_F2:
        return VK_TSOFT2;
    case SDLK_F3:
        return VK_TTALK;
    case SDLK_F4:
        return VK_TEND;
    case SDLK_F5:
        return VK_APP1;
    case SDLK_F6:
        return VK_TVOLUMEUP;
    case SDLK_F7:
        return VK_TVOLUMEDOWN;
    case SDLK_F8:
        return VK_TSTAR;
    case SDLK_F9:
        return VK_TPOUND;
    case SDLK_F10:
        return VK_TRECORD;
    case SDLK_F11:
        return VK_APP2;
    case SDLK_F12:
        return VK_APP3;
    default:
        return 0;
    }
}

// UTF-8 text from the host keyboard as UTF-16 units.
void post_text(Display& d, const char* utf8) {
    for (char16_t unit : from_host_text(utf8)) {
        InputEvent e;
        e.kind = InputEvent::Kind::character;
        e.ch = unit;
        d.post_event(e);
    }
}

class SdlDisplay final : public Display {
public:
    explicit SdlDisplay(const DisplayConfig& config) : Display(config) {}
    ~SdlDisplay() override {
        if (wait_cursor_) SDL_FreeCursor(wait_cursor_);
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool open() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "voxtrel: SDL video: %s\n", SDL_GetError());
            return false;
        }
        const DisplayConfig& c = config();
        char title[64];
        std::snprintf(title, sizeof title, "Voxtrel device %dx%d", c.width, c.height);
        window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, c.width * c.zoom,
                                   c.height * c.zoom, 0);
        if (!window_) return false;
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) return false;
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, c.width, c.height);
        if (!texture_) return false;
        wait_cursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
        SDL_StartTextInput();
        show();
        return true;
    }

    std::string backend() const override { return "sdl"; }
    bool polls_host_events() const override { return true; }

protected:
    void show() override {
        if (!texture_) return;
        {
            std::lock_guard lock(screen_mutex());
            const auto& s = *screen();
            if (powered()) {
                SDL_UpdateTexture(texture_, nullptr, s.row(0), s.width() * 4);
            } else {
                void* pixels = nullptr;
                int pitch = 0;
                if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
                    for (int y = 0; y < s.height(); ++y)
                        std::memset(static_cast<char*>(pixels) + y * pitch, 0, s.width() * 4);
                    SDL_UnlockTexture(texture_);
                }
            }
        }
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    void pump_events() override {
        SDL_Event ev;
        const int zoom = config().zoom;
        while (SDL_PollEvent(&ev)) {
            InputEvent e;
            switch (ev.type) {
            case SDL_QUIT:
                e.kind = InputEvent::Kind::quit;
                post_event(e);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (ev.button.button != SDL_BUTTON_LEFT) break;
                e.kind = ev.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::stylus_down : InputEvent::Kind::stylus_up;
                e.x = ev.button.x / zoom;
                e.y = ev.button.y / zoom;
                post_event(e);
                break;
            case SDL_MOUSEMOTION:
                if (!(ev.motion.state & SDL_BUTTON_LMASK)) break;
                e.kind = InputEvent::Kind::stylus_move;
                e.x = ev.motion.x / zoom;
                e.y = ev.motion.y / zoom;
                post_event(e);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                e.key = virtual_key(ev.key.keysym.sym);
                if (!e.key) break;
                e.kind = ev.type == SDL_KEYDOWN ? InputEvent::Kind::key_down : InputEvent::Kind::key_up;
                post_event(e);
                break;
            case SDL_TEXTINPUT:
                post_text(*this, ev.text.text);
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_EXPOSED) show();
                break;
            default:
                break;
            }
        }
    }

    void cursor_changed() override {
        if (wait_indicator_shown() && wait_cursor_)
            SDL_SetCursor(wait_cursor_);
        else
            SDL_SetCursor(SDL_GetDefaultCursor());
    }

    void power_changed() override { show(); }

    void size_changed() override {
        const DisplayConfig& c = config();
        SDL_SetWindowSize(window_, c.width * c.zoom, c.height * c.zoom);
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, c.width, c.height);
        char title[64];
        std::snprintf(title, sizeof title, "Voxtrel device %dx%d", c.width, c.height);
        SDL_SetWindowTitle(window_, title);
        if (texture_) show();
    }

private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_Cursor* wait_cursor_ = nullptr;
};

}  // namespace

std::unique_ptr<Display> make_sdl_display(const DisplayConfig& config) {
    auto d = std::make_unique<SdlDisplay>(config);
    if (!d->open()) return nullptr;
    return d;
}

}  // namespace ce
