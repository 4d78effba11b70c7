entity CF is end CF;
architecture A of CF is
  signal s, a, b, c1, c2 : bit := '0';
  signal timeouts, hits, sel, found, pairs, viaalias, viaindex : integer := 0;
  signal w : bit_vector(7 downto 0) := "00000000";
  signal idx : integer range 0 to 7 := 0;
  alias sa : bit is s;
begin
  stim: process begin
    wait for 30 ns; s <= '1'; wait for 5 ns; s <= '0';
    wait for 40 ns; a <= '1'; idx <= 3; wait for 10 ns; b <= '1'; sel <= 3;
    wait for 10 ns; sel <= 2; w(3) <= '1'; wait for 10 ns; sel <= 1;
    w(7 downto 4) <= "1010"; wait;
  end process;
  waiter: process begin
    for i in 1 to 4 loop
      wait until s = '1' for 20 ns;
      if s = '1' then hits <= hits + 1; else timeouts <= timeouts + 1; end if;
    end loop;
    wait;
  end process;
  search: process begin
    for i in 0 to 7 loop
      exit when i = 5;
      found <= i;
    end loop;
    outer: for i in 0 to 3 loop
      for j in 0 to 3 loop
        next outer when j > i;
        exit outer when i = 3;
        pairs <= i * 10 + j;
      end loop;
    end loop outer;
    wait;
  end process;
  chooser: process (sel) begin
    case sel is
      when 1 | 3 => c1 <= not c1;
      when others => c2 <= not c2;
    end case;
  end process;
  both: process (a, b) begin
    if a = '1' and b = '1' then w(1 downto 0) <= "11"; end if;
  end process;
  aliased: process (sa) begin viaalias <= viaalias + 1; end process;
  indexed: viaindex <= 1 when w(idx) = '1' else 0;
end A;
