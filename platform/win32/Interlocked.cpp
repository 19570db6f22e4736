/*
 * Atomic operations on 32-bit, 64-bit and pointer values, made from the compiler's atomic
 * builtins. Increment and decrement return the new value; the exchange, exchange-add and
 * compare-exchange calls return the value found before.
 */
#include "platform/win32/Sync.h"

// Full barriers, as the Win32 originals give.
LONG InterlockedIncrement(volatile LONG* t) { return __atomic_add_fetch(t, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedDecrement(volatile LONG* t) { return __atomic_sub_fetch(t, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedExchange(volatile LONG* t, LONG v) { return __atomic_exchange_n(t, v, __ATOMIC_SEQ_CST); }
// Adding 3 to 5 stores 8 and returns 5.
LONG InterlockedExchangeAdd(volatile LONG* t, LONG v) { return __atomic_fetch_add(t, v, __ATOMIC_SEQ_CST); }
LONG InterlockedCompareExchange(volatile LONG* t, LONG exchange, LONG comparand) {
    // On a mismatch the builtin writes the found value into the local comparand; on a match they
    // are equal already. With 7 stored, comparand 7 and exchange 9 store 9 and return 7; comparand
    // 5 leaves 7 and returns 7.
    __atomic_compare_exchange_n(t, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;   // the value found, whether or not it was replaced
}
LONGLONG InterlockedIncrement64(volatile LONGLONG* t) { return __atomic_add_fetch(t, 1, __ATOMIC_SEQ_CST); }
LONGLONG InterlockedDecrement64(volatile LONGLONG* t) { return __atomic_sub_fetch(t, 1, __ATOMIC_SEQ_CST); }
LONGLONG InterlockedExchange64(volatile LONGLONG* t, LONGLONG v) {
    return __atomic_exchange_n(t, v, __ATOMIC_SEQ_CST);
}
LONGLONG InterlockedExchangeAdd64(volatile LONGLONG* t, LONGLONG v) {
    return __atomic_fetch_add(t, v, __ATOMIC_SEQ_CST);
}
LONGLONG InterlockedCompareExchange64(volatile LONGLONG* t, LONGLONG exchange, LONGLONG comparand) {
    __atomic_compare_exchange_n(t, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
PVOID InterlockedCompareExchangePointer(PVOID volatile* t, PVOID exchange, PVOID comparand) {
    __atomic_compare_exchange_n(t, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
PVOID InterlockedExchangePointer(PVOID volatile* t, PVOID v) { return __atomic_exchange_n(t, v, __ATOMIC_SEQ_CST); }
