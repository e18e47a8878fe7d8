// filled in by the asset/parser work
