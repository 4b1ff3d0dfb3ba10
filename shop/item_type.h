#pragma once

/// What an offer gives, and how it is paid. Only Gold and Diamond move a wallet balance.
enum class ItemType {
    Diamond = 0,
    Gold = 1,
    Items = 2,
    Money = 3,
    Full_Pack = 4,
    Pack_1 = 5,
    Pack_2 = 6,
    Accessories = 7,
};
