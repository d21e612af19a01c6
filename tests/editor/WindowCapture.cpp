/*
 * Reads a window's pixels from the X server and sends a window a client message that means
 * nothing, each over a short-lived connection of its own. Both functions build an OwnConnection,
 * which loads libX11 at run time and opens the display named by DISPLAY. They then fetch each X
 * entry point they need by name through function() and give up, with an error or false, if the
 * display or any pointer is missing. The connection and the library are released when the function
 * returns. captureWindow decodes only one 32-bit pixel layout into 0xRRGGBB values.
 */
#include "WindowCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace
{
    // The X library, loaded at run time as the framework itself does, so the tests need no link
    // dependency of their own on it, and a connection to the display of the test's own; both are
    // let go at the end of the scope. error says why there is no connection.
    class OwnConnection
    {
    public:
        OwnConnection()
        {
            const char* displayName = std::getenv ("DISPLAY");
            // An unset DISPLAY and an empty one both count as no display, and the library is not
            // loaded then.
            if (displayName == nullptr || *displayName == 0)
            {
                error = "no DISPLAY";
                return;
            }

            // RTLD_LOCAL keeps the library's symbols out of the global namespace, so every X call
            // here goes through a pointer from dlsym.
            x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
            if (x11 == nullptr)
            {
                error = "libX11.so.6 not found";
                return;
            }

            closeDisplay = function<int (*) (Display*)> ("XCloseDisplay");
            const auto openDisplay = function<Display* (*) (const char*)> ("XOpenDisplay");
            // The display is opened only when both lookups succeeded, so a non-null display always
            // has a close function for the destructor.
            display = openDisplay != nullptr && closeDisplay != nullptr ? openDisplay (displayName) : nullptr;
            if (display == nullptr)
                error = "cannot open the display";
        }

        // The display is closed before the library is unloaded, because closeDisplay points into
        // that library.
        ~OwnConnection()
        {
            if (display != nullptr)
                closeDisplay (display);

            if (x11 != nullptr)
                dlclose (x11);
        }

        template<typename FunctionPointer>
        FunctionPointer function (const char* name) const
        {
            // Null when the library is not loaded or the symbol is missing; every caller checks
            // each pointer before use.
            return x11 != nullptr ? reinterpret_cast<FunctionPointer> (dlsym (x11, name)) : nullptr;
        }

        Display* display = nullptr;
        std::string error;

    private:
        void* x11 = nullptr;
        int (*closeDisplay) (Display*) = nullptr;
    };
} // namespace

WindowPixels captureWindow (unsigned long windowId, int width, int height)
{
    WindowPixels result;
    using GetImage = XImage* (*) (Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int);

    const OwnConnection connection;
    const auto getImage = connection.function<GetImage> ("XGetImage");

    // On either failure the result keeps width and height 0 and an empty rgb.
    if (connection.display == nullptr || getImage == nullptr)
    {
        result.error = connection.display == nullptr ? connection.error : "cannot open the display";
        return result;
    }

    // A null image is reported as an unreadable window.
    if (XImage* image = getImage (connection.display, (Drawable) windowId, 0, 0, (unsigned int) width,
                                  (unsigned int) height, AllPlanes, ZPixmap))
    {
        // Only 4 bytes per pixel stored blue, green, red and then a fourth byte are decoded; any
        // other depth, mask or byte order leaves rgb empty with an error.
        if (image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00
            && image->blue_mask == 0xff && image->byte_order == LSBFirst)
        {
            result.width = width;
            result.height = height;
            result.rgb.resize ((size_t) width * (size_t) height);

            for (int y = 0; y < height; ++y)
            {
                // Rows start bytes_per_line apart, not 4 * width, because the server may pad each
                // row.
                const auto* row =
                    reinterpret_cast<const unsigned char*> (image->data + (size_t) y * (size_t) image->bytes_per_line);
                for (int x = 0; x < width; ++x)
                {
                    const auto* p = row + 4 * x;
                    // Bytes 0x10, 0x20, 0x30 at p[0], p[1], p[2] give 0x302010.
                    result.rgb[(size_t) y * (size_t) width + (size_t) x] =
                        (std::uint32_t) p[2] << 16 | (std::uint32_t) p[1] << 8 | p[0];
                }
            }
        }
        else
        {
            result.error = "unexpected pixel format";
        }

        // The image's own destroy function frees the pixel data along with the structure.
        image->f.destroy_image (image);
    }
    else
    {
        result.error = "the window could not be read";
    }

    return result;
}

bool sendMeaninglessMessage (unsigned long windowId)
{
    const OwnConnection connection;
    const auto internAtom = connection.function<Atom (*) (Display*, const char*, Bool)> ("XInternAtom");
    const auto sendEvent = connection.function<Status (*) (Display*, Window, Bool, long, XEvent*)> ("XSendEvent");
    const auto sync = connection.function<int (*) (Display*, Bool)> ("XSync");

    if (connection.display == nullptr || internAtom == nullptr || sendEvent == nullptr || sync == nullptr)
        return false;

    // A message type of its own, which matches none that the framework acts on.
    XEvent event;
    // Zeroing sends every unused data field of the message as zeros.
    std::memset (&event, 0, sizeof (event));
    event.xclient.type = ClientMessage;
    event.xclient.window = (Window) windowId;
    event.xclient.message_type = internAtom (connection.display, "ROVUROD3_TEST_NOTHING", False);
    event.xclient.format = 32;

    // With an empty event mask and propagation off, the server delivers the event to the client
    // that created the window.
    const auto sent = sendEvent (connection.display, (Window) windowId, False, NoEventMask, &event) != 0;

    // Once the server has answered, it has handled the request, and queued the message for the
    // window's owner.
    sync (connection.display, False);
    // sent reports whether the request was converted and sent, not whether the window's owner has
    // read the message.
    return sent;
}
