#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"

#include <functional>
#include <memory>

// Helpers for the image-button, value-bubble, preset-menu and tooltip tests: reading drawn
// pixels back, mouse events for handlers that ignore their fields, and a real window for the
// tests that need one.
namespace probes
{
    inline juce::Image blank (int width, int height)
    {
        return juce::Image (juce::Image::ARGB, width, height, true);
    }

    inline juce::Image snapshot (juce::Component& c)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    }

    // Bounds of every pixel that satisfies the predicate; empty when there is none.
    inline juce::Rectangle<int> boundsWhere (const juce::Image& image,
                                             const std::function<bool (juce::Colour)>& predicate)
    {
        int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (predicate (image.getPixelAt (x, y)))
                {
                    left = juce::jmin (left, x);
                    top = juce::jmin (top, y);
                    right = juce::jmax (right, x);
                    bottom = juce::jmax (bottom, y);
                }

        if (right < 0)
            return {};

        return { left, top, right - left + 1, bottom - top + 1 };
    }

    inline juce::Rectangle<int> drawnBounds (const juce::Image& image)
    {
        return boundsWhere (image, [] (juce::Colour c) { return c.getAlpha() > 0; });
    }

    inline bool allPixelsIn (const juce::Image& image, juce::Rectangle<int> area,
                             const std::function<bool (juce::Colour)>& predicate)
    {
        area = area.getIntersection (image.getBounds());

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (! predicate (image.getPixelAt (x, y)))
                    return false;

        return true;
    }

    inline bool anyPixelIn (const juce::Image& image, juce::Rectangle<int> area,
                            const std::function<bool (juce::Colour)>& predicate)
    {
        return ! allPixelsIn (image, area, [&] (juce::Colour c) { return ! predicate (c); });
    }

    inline bool sameColour (juce::Colour a, juce::Colour b, int tolerance = 0)
    {
        return std::abs (a.getAlpha() - b.getAlpha()) <= tolerance && std::abs (a.getRed() - b.getRed()) <= tolerance
               && std::abs (a.getGreen() - b.getGreen()) <= tolerance
               && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    inline bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    // A resource image decoded afresh, not taken from the framework's cache that the controls use.
    inline juce::Image decodedResource (const char* resourceName)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (resourceName, size);
        return data != nullptr ? juce::ImageFileFormat::loadFrom (data, (size_t) size) : juce::Image();
    }

    // For handlers that take a mouse event but read none of its fields.
    inline juce::MouseEvent mouseEventFor (juce::Component& c)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &c, &c, now, {}, now, 1, false);
    }

    inline bool displayAvailable()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }

    // A plain component shown in a window of its own in the top-left corner of the screen, away
    // from where the real pointer rests, with mouse events delivered straight to its peer.
    class Window
    {
    public:
        Window (int width, int height)
        {
            content.setOpaque (true);
            content.setBounds (0, 0, width, height);
            content.addToDesktop (juce::ComponentPeer::windowIsTemporary);
            content.setVisible (true);
        }

        ~Window() { content.removeFromDesktop(); }

        juce::Component& component() { return content; }

        void moveMouse (juce::Point<float> position, juce::ModifierKeys mods = {}) { send (position, mods); }

        void press (juce::Point<float> position)
        {
            send (position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        }

        void release (juce::Point<float> position) { send (position, {}); }

        void click (juce::Point<float> position)
        {
            moveMouse (position);
            press (position);
            release (position);
        }

    private:
        struct Content : juce::Component
        {
            void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::grey); }
        };

        void send (juce::Point<float> position, juce::ModifierKeys mods)
        {
            if (auto* peer = content.getPeer())
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                        juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
        }

        Content content;
    };

    inline void runMessageLoop (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // Records each repaint that reaches a visible component (a component's repaint first
    // invalidates its cached image), without drawing anything itself. Install it with
    // setCachedComponentImage, which hands over ownership, and reset count afterwards.
    struct RepaintCounter : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override
        {
            ++count;
            return true;
        }
        bool invalidate (const juce::Rectangle<int>&) override
        {
            ++count;
            return true;
        }
        void releaseResources() override {}

        int count = 0;
    };

    inline RepaintCounter& countRepaints (juce::Component& c)
    {
        auto* counter = new RepaintCounter();
        c.setCachedComponentImage (counter);
        counter->count = 0; // installing it repaints once
        return *counter;
    }
}
