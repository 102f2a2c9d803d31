#pragma once
// Shared ownership of the kit's heap objects (domains, knot vectors, curves,
// surfaces, vertex arrays, meshes, 3D triangles and segments).
//
// The holder that creates an object holds it without counting; every further
// holder calls RefCounter_addRef when it takes the object. Dropping it calls
// RefCounter_releaseAndDelete (or RefCounter_release and its own delete when
// that answers false). A new object therefore has count 0 and is deleted by
// the release that finds the count at 0. Counts are plain ints: shared objects
// are used from one thread at a time.

class RefCounter {
public:
    RefCounter() = default;
    // A copy is a new object with holders of its own: its count starts at 0.
    RefCounter(const RefCounter&) : count(0) {}
    RefCounter& operator=(const RefCounter&) { return *this; }
    virtual ~RefCounter();

    int refCount() const { return count; }

private:
    friend int RefCounter_addRef(RefCounter* object);
    friend bool RefCounter_release(RefCounter* object);

    int count = 0;  // holders beyond the first
};

// Increments the count and returns the new count (0 for a null object).
int RefCounter_addRef(RefCounter* object);
// Count above 0: decrements it and answers true (still held). At 0: false and
// nothing changes. A null object answers false.
bool RefCounter_release(RefCounter* object);
// RefCounter_release; when that answers false the object is deleted through its
// virtual destructor and the result is 1, else 0. A null object gives 0.
int RefCounter_releaseAndDelete(RefCounter* object);
