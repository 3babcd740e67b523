#pragma once
// Owns a QObject that also has a Qt parent which may be deleted first: the
// controls a view puts on a sheet or form it does not own (editors, labels,
// menus). The object goes with its owner, or earlier with its parent, and
// never twice. It reads like the pointer it holds.
#include <QPointer>

template <class T>
class OwnedChild {
public:
    OwnedChild() = default;
    explicit OwnedChild(T* object) : object_(object) {}
    ~OwnedChild() { reset(); }
    OwnedChild(const OwnedChild&) = delete;
    OwnedChild& operator=(const OwnedChild&) = delete;

    // Frees the object held, unless its parent took it already, and holds
    // object instead.
    void reset(T* object = nullptr)
    {
        T* gone = object_.data();
        object_ = object;
        if (gone != object)
            delete gone;
    }
    // Lets go of the object without freeing it (to its parent or the event
    // loop).
    T* release()
    {
        T* object = object_.data();
        object_.clear();
        return object;
    }
    T* get() const { return object_.data(); }
    T* operator->() const { return object_.data(); }
    operator T*() const { return object_.data(); }

private:
    QPointer<T> object_;
};
