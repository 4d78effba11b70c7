entity M1 is end M1;
architecture A of M1 is
  signal clk : bit := '0';
  signal count : integer range 0 to 9 := 0;
  signal q : bit := '0';
begin
  clock: process begin wait for 5 ns; clk <= not clk; end process;
  counter: process (clk) begin
    if clk = '1' then
      if count = 9 then count <= 0; q <= not q; else count <= count + 1; end if;
    end if;
  end process;
  check: process (count) begin
    assert count /= 5 report "count reached five" severity note;
  end process;
end A;
