#include "WindowCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <dlfcn.h>

// The X library is loaded at run time, as the framework itself does, so the tests need no link
// dependency of their own on it.
WindowPixels captureWindow (unsigned long windowId, int width, int height)
{
    WindowPixels result;

    const char* displayName = std::getenv ("DISPLAY");
    if (displayName == nullptr || *displayName == 0)
    {
        result.error = "no DISPLAY";
        return result;
    }

    void* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr)
    {
        result.error = "libX11.so.6 not found";
        return result;
    }

    using OpenDisplay = Display* (*) (const char*);
    using CloseDisplay = int (*) (Display*);
    using GetImage = XImage* (*) (Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int);

    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));
    auto getImage = reinterpret_cast<GetImage> (dlsym (x11, "XGetImage"));

    Display* display = openDisplay != nullptr ? openDisplay (displayName) : nullptr;
    if (display == nullptr || closeDisplay == nullptr || getImage == nullptr)
    {
        result.error = "cannot open the display";
        dlclose (x11);
        return result;
    }

    if (XImage* image = getImage (display, (Drawable) windowId, 0, 0, (unsigned int) width, (unsigned int) height,
                                  AllPlanes, ZPixmap))
    {
        if (image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00
            && image->blue_mask == 0xff && image->byte_order == LSBFirst)
        {
            result.width = width;
            result.height = height;
            result.rgb.resize ((size_t) width * (size_t) height);

            for (int y = 0; y < height; ++y)
            {
                const auto* row =
                    reinterpret_cast<const unsigned char*> (image->data + (size_t) y * (size_t) image->bytes_per_line);
                for (int x = 0; x < width; ++x)
                {
                    const auto* p = row + 4 * x;
                    result.rgb[(size_t) y * (size_t) width + (size_t) x] =
                        (std::uint32_t) p[2] << 16 | (std::uint32_t) p[1] << 8 | p[0];
                }
            }
        }
        else
        {
            result.error = "unexpected pixel format";
        }

        image->f.destroy_image (image);
    }
    else
    {
        result.error = "the window could not be read";
    }

    closeDisplay (display);
    dlclose (x11);
    return result;
}
