#pragma once

// A vector that owns its elements. It reads like the vectors of pointers the
// data classes have always used (index, iterate and compare give plain
// pointers), but every element is freed exactly once: by `erase`, `clear` or
// the vector's own end. An element that must live on elsewhere is taken out
// with `Release`.

#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

template <class T>
class OwningVector {
    using Store = std::vector<std::unique_ptr<T>>;

public:
    // Iterates the elements as plain pointers; the vector keeps them.
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = T*;

        const_iterator() = default;
        explicit const_iterator(typename Store::const_iterator at) : at_(at) {}
        T* operator*() const { return at_->get(); }
        T* operator[](difference_type n) const { return at_[n].get(); }
        const_iterator& operator++() { ++at_; return *this; }
        const_iterator operator++(int) { return const_iterator(at_++); }
        const_iterator& operator--() { --at_; return *this; }
        const_iterator operator--(int) { return const_iterator(at_--); }
        const_iterator& operator+=(difference_type n) { at_ += n; return *this; }
        const_iterator& operator-=(difference_type n) { at_ -= n; return *this; }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const_iterator a, const_iterator b) { return a.at_ - b.at_; }
        friend bool operator==(const_iterator a, const_iterator b) { return a.at_ == b.at_; }
        friend auto operator<=>(const_iterator a, const_iterator b) { return a.at_ <=> b.at_; }
        typename Store::const_iterator Base() const { return at_; }

    private:
        typename Store::const_iterator at_{};
    };
    using iterator = const_iterator;
    using value_type = T*;
    using size_type = std::size_t;

    OwningVector() = default;
    OwningVector(OwningVector&&) noexcept = default;
    OwningVector& operator=(OwningVector&&) noexcept = default;
    OwningVector(const OwningVector&) = delete;
    OwningVector& operator=(const OwningVector&) = delete;

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    void reserve(std::size_t n) { items_.reserve(n); }

    T* operator[](std::size_t i) const { return items_[i].get(); }
    T* at(std::size_t i) const { return items_.at(i).get(); }
    T* front() const { return items_.front().get(); }
    T* back() const { return items_.back().get(); }

    const_iterator begin() const { return const_iterator(items_.begin()); }
    const_iterator end() const { return const_iterator(items_.end()); }

    // Takes the element over; returns it for the caller's further use.
    T* push_back(std::unique_ptr<T> item) { items_.push_back(std::move(item)); return items_.back().get(); }
    T* insert(const_iterator at, std::unique_ptr<T> item) {
        return items_.insert(at.Base(), std::move(item))->get();
    }
    T* insert(std::size_t index, std::unique_ptr<T> item) { return insert(begin() + index, std::move(item)); }

    // Frees the element(s).
    const_iterator erase(const_iterator at) { return const_iterator(items_.erase(at.Base())); }
    const_iterator erase(const_iterator from, const_iterator to) {
        return const_iterator(items_.erase(from.Base(), to.Base()));
    }
    void erase(std::size_t index) { items_.erase(items_.begin() + index); }
    void pop_back() { items_.pop_back(); }
    void clear() { items_.clear(); }

    // Takes the element out without freeing it.
    std::unique_ptr<T> Release(std::size_t index) {
        std::unique_ptr<T> item = std::move(items_[index]);
        items_.erase(items_.begin() + index);
        return item;
    }

    // Takes every element out without freeing them, in their order.
    std::vector<std::unique_ptr<T>> ReleaseAll() { return std::exchange(items_, Store()); }

    // Index of `item`, or -1 when the vector does not hold it.
    int IndexOf(const T* item) const {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i].get() == item) return static_cast<int>(i);
        return -1;
    }

    void Swap(std::size_t a, std::size_t b) { std::swap(items_[a], items_[b]); }

private:
    Store items_;
};
